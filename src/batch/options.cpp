#include "options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "headless_window.h"
#include "number_text.h"
#include "world.h"

#ifndef SEGREGATION_VERSION
#define SEGREGATION_VERSION "unknown"
#endif

namespace segregation {

TOptionError::TOptionError(std::string_view option, std::string_view value, std::string_view reason)
    : std::runtime_error(std::string(option) + " '" + std::string(value) +
                         "': " + std::string(reason)) {}

std::string ProgramVersion() {
  return std::string("segregation-batch ") + SEGREGATION_VERSION;
}

namespace {

// A whole number written in plain decimal with an optional minus sign, and nothing else.
template <typename TNumber>
std::optional<TNumber> ReadWhole(std::string_view text) {
  TNumber value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

int ReadCount(std::string_view option, std::string_view text, int least, int most) {
  const auto value = ReadWhole<std::int64_t>(text);
  if (!value) {
    throw TOptionError(option, text, "not a whole number");
  }
  if (*value < least || *value > most) {
    throw TOptionError(option, text,
                       most == std::numeric_limits<int>::max()
                           ? "must be " + IntToStr(least) + " or more"
                           : "must be from " + IntToStr(least) + " to " + IntToStr(most));
  }
  return static_cast<int>(*value);
}

constexpr std::int64_t MostValuesInAList = 1'000'000;

// The window's own refusal of an agent count that does not fit on its grid, if it refuses.
std::optional<std::string> AgentCountRefusal(int agents) {
  THeadlessWindow window;
  window.AgentCount = IntToStr(agents);
  const TWorld world(window, 40, 40, TRandomSource::Seeded(0));
  try {
    world.ReadAgentCount();
  } catch (const TPopulationError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

std::vector<int> ReadAgents(std::string_view text) {
  const std::vector<int> agents = ParseIntegerList("--agents", text);
  for (const int count : agents) {
    if (count < 0) {
      throw TOptionError("--agents", text, "an agent count is 0 or more");
    }
    if (const auto refusal = AgentCountRefusal(count)) {
      throw TOptionError("--agents", text, *refusal);
    }
  }
  return agents;
}

std::vector<int> ReadThresholds(std::string_view text) {
  const std::vector<int> eighths = ParseIntegerList("--threshold", text);
  if (eighths.front() < 0 || eighths.back() > 8) {
    throw TOptionError("--threshold", text, "a threshold is 0 to 8 eighths");
  }
  return eighths;
}

std::vector<bool> ReadCentres(std::string_view text) {
  if (text == "ten") {
    return {true};
  }
  if (text == "middle") {
    return {false};
  }
  if (text == "both") {
    return {true, false};
  }
  throw TOptionError("--centres", text, "expected ten, middle or both");
}

TShard ReadShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  const auto index = ReadWhole<int>(text.substr(0, slash));
  const auto count =
      slash == std::string_view::npos ? std::nullopt : ReadWhole<int>(text.substr(slash + 1));
  if (!index || !count || *count < 1 || *index < 0 || *index >= *count) {
    throw TOptionError("--shard", text, "expected K/N with 0 <= K < N");
  }
  return {*index, *count};
}

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// CLI11 writes some messages over several lines; ours are one line each.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

constexpr const char* Example = R"(
Settings take a value, a list or a range: --agents 800, --agents 200,800,1400,
--agents 200:1600:200 (first:last:step). Every combination of the settings is run --runs times;
records come in the order centres (ten, middle), agents, threshold, run.

Examples:
  segregation-batch --runs 100 --threshold 0:8 --centres both --seed 1 --out sweep.csv
  segregation-batch --runs 20 --agents 200:1600:200 --series --format jsonl --out steps.jsonl
  segregation-batch --runs 100 --threshold 0:8 --seed 1 --shard 0/4 --out part0.csv
  segregation-batch merge --out sweep.csv part0.csv part1.csv part2.csv part3.csv)";

}  // namespace

std::vector<int> ParseIntegerList(std::string_view option, std::string_view text) {
  std::vector<int> values;
  if (text.empty()) {
    throw TOptionError(option, text, "an empty list");
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    start = comma + 1;
    std::vector<std::int64_t> bounds;
    std::size_t from = 0;
    while (from <= item.size()) {
      const std::size_t colon = std::min(item.find(':', from), item.size());
      const auto value = ReadWhole<int>(item.substr(from, colon - from));
      if (!value) {
        throw TOptionError(option, text,
                           "expected whole numbers, as a list (1,2,5) or a range (first:last or "
                           "first:last:step)");
      }
      bounds.push_back(*value);
      from = colon + 1;
    }
    if (bounds.size() > 3) {
      throw TOptionError(option, text, "a range is first:last or first:last:step");
    }
    const std::int64_t first = bounds.front();
    const std::int64_t last = bounds.size() > 1 ? bounds[1] : first;
    const std::int64_t step = bounds.size() > 2 ? bounds[2] : 1;
    if (step < 1) {
      throw TOptionError(option, text, "a range's step must be 1 or more");
    }
    if (last < first) {
      throw TOptionError(option, text, "an empty range (its last value is below its first)");
    }
    if ((last - first) / step + 1 + static_cast<std::int64_t>(values.size()) > MostValuesInAList) {
      throw TOptionError(option, text, "too many values");
    }
    for (std::int64_t value = first; value <= last; value += step) {
      values.push_back(static_cast<int>(value));
    }
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

std::string IntegerListText(const std::vector<int>& values) {
  std::string text;
  if (values.size() >= 3) {
    const int step = values[1] - values[0];
    bool even = true;
    for (std::size_t i = 2; i < values.size() && even; ++i) {
      even = values[i] - values[i - 1] == step;
    }
    if (even) {
      text = IntToStr(values.front()) + ":" + IntToStr(values.back());
      return step == 1 ? text : text + ":" + IntToStr(step);
    }
  }
  for (const int value : values) {
    text += (text.empty() ? "" : ",") + IntToStr(value);
  }
  return text;
}

TCommand ParseCommandLine(int argc, const char* const* argv, std::uint64_t clockSeed,
                          int defaultJobs) {
  CLI::App app(
      "Runs the segregation-by-move world without a window, for many settings and runs, "
      "and writes one record per run (or per step).",
      "segregation-batch");
  app.set_version_flag("--version", ProgramVersion());
  app.footer(Example);
  app.get_formatter()->column_width(26);
  // An option given again overrides its earlier value, so scripts can append to a command.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  std::string agents = "800", centres = "ten", thresholds = "3", runs = "1", maxSteps = "3000";
  std::string seed, shard = "0/1", jobs = std::to_string(defaultJobs), format = "csv";
  TBatchOptions options;
  app.add_option("--agents", agents, "agent counts, 0 to 1600 (default 800)")->type_name("LIST");
  app.add_option("--threshold", thresholds, "thresholds in eighths, 0 to 8 (default 3)")
      ->type_name("LIST");
  app.add_option("--centres", centres, "ten, middle or both (default ten)")->type_name("MODE");
  app.add_option("--runs", runs, "runs per setting (default 1)")->type_name("N");
  app.add_option("--max-steps", maxSteps,
                 "a run still going after M steps is recorded as not stopped (default 3000)")
      ->type_name("M");
  app.add_option("--seed", seed,
                 "the sweep's seed, from which every run's seed follows (default: from the "
                 "clock, and shown)")
      ->type_name("S");
  app.add_option(
         "--jobs", jobs,
         "threads making runs (default: every core, here " + std::to_string(defaultJobs) + ")")
      ->type_name("J");
  app.add_option("--shard", shard,
                 "make only slice K of N of the sweep's runs, K from 0 (default 0/1)")
      ->type_name("K/N");
  app.add_option("--out", options.Out, "write the records to FILE (default: standard output)")
      ->type_name("FILE");
  app.add_option("--format", format, "csv or jsonl (default csv)")->type_name("FORMAT");
  app.add_flag("--series", options.Sweep.Series, "one record per step instead of per run");
  app.add_option("--plot", options.Plot, "draw the sweep with gnuplot into FILE (.png or .svg)")
      ->type_name("FILE");
  app.add_flag("--quiet", options.Quiet, "no summary and no progress on standard error");

  TMergeOptions merge;
  CLI::App* mergeCommand = app.add_subcommand(
      "merge",
      "Puts the record files of a sweep's shards together, in the sweep's order, as "
      "one unsharded run writes them.");
  mergeCommand->add_option("files", merge.Inputs, "the shards' record files")
      ->required()
      ->type_name("FILE...");
  mergeCommand->add_option("--out", merge.Out, "write to FILE (default: standard output)")
      ->type_name("FILE");
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return TInformation{app.help()};
  } catch (const CLI::CallForAllHelp&) {
    return TInformation{app.help("", CLI::AppFormatMode::All)};
  } catch (const CLI::CallForVersion&) {
    return TInformation{ProgramVersion() + "\n"};
  } catch (const CLI::ParseError& error) {
    throw TOptionError(OneLine(error.what()));
  }

  if (mergeCommand->parsed()) {
    if (merge.Out == "-") {
      merge.Out.clear();
    }
    return merge;
  }

  TSweepSpec& sweep = options.Sweep;
  sweep.Agents = ReadAgents(agents);
  sweep.ThresholdEighths = ReadThresholds(thresholds);
  sweep.TenCenters = ReadCentres(centres);
  sweep.Runs = ReadCount("--runs", runs, 1, std::numeric_limits<int>::max());
  sweep.MaxSteps = ReadCount("--max-steps", maxSteps, 1, std::numeric_limits<int>::max());
  options.Jobs = ReadCount("--jobs", jobs, 1, 1024);
  options.Shard = ReadShard(shard);
  options.SeedGiven = !seed.empty();
  if (options.SeedGiven) {
    const auto value = ReadWhole<std::uint64_t>(seed);
    if (!value) {
      throw TOptionError("--seed", seed, "expected a whole number from 0 to 18446744073709551615");
    }
    sweep.Seed = *value;
  } else {
    sweep.Seed = clockSeed;
  }
  if (format == "csv") {
    options.Format = TRecordFormat::Csv;
  } else if (format == "jsonl") {
    options.Format = TRecordFormat::Jsonl;
  } else {
    throw TOptionError("--format", format, "expected csv or jsonl");
  }
  if (options.Out == "-") {
    options.Out.clear();
  }
  if (!options.Plot.empty() && !EndsWith(Lowercase(options.Plot), ".png") &&
      !EndsWith(Lowercase(options.Plot), ".svg")) {
    throw TOptionError("--plot", options.Plot, "the file name must end in .png or .svg");
  }
  return options;
}

}  // namespace segregation
