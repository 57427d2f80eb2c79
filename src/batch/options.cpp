#include "options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <limits>

#include "number_text.h"
#include "run.h"

#ifndef SEGREGATION_VERSION
#define SEGREGATION_VERSION "unknown"
#endif

namespace segregation {

std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      constexpr char digits[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += digits[byte >> 4];
      shown += digits[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

TOptionError::TOptionError(std::string_view option, std::string_view value, std::string_view reason)
    : std::runtime_error(std::string(option) + " '" + Shown(value) + "': " + std::string(reason)) {}

std::string ProgramVersion() {
  return std::string("segregation-batch ") + SEGREGATION_VERSION;
}

namespace {

constexpr std::int64_t MostValuesInAList = 1'000'000;

// The window's own refusal of an agent count that does not fit on its grid, if it refuses.
std::optional<std::string> AgentCountRefusal(int agents) {
  try {
    TRunSettings settings;
    settings.Agents = agents;
    CheckSettings(settings, StandardCellCount);
  } catch (const TSettingsError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

std::vector<int> ReadAgents(std::string_view text) {
  const std::vector<int> agents = ParseIntegerList("--agents", text);
  if (agents.front() < 0) {
    throw TOptionError("--agents", text, "an agent count is 0 or more");
  }
  // The list is ascending: where the largest count fits on the grid, every count does.
  if (const auto refusal = AgentCountRefusal(agents.back())) {
    throw TOptionError("--agents", text, *refusal);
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

std::vector<bool> CentresOf(std::string_view mode) {
  if (mode == "middle") {
    return {false};
  }
  if (mode == "both") {
    return {true, false};
  }
  return {true};
}

// A count from `least` to `most`, in plain decimal.
int ReadCount(std::string_view option, std::string_view text, int least, int most) {
  if (!ReadWholeNumber(text)) {
    throw TOptionError(option, text, "not a whole number");
  }
  const auto value = ReadWholeNumber(text, least, most);
  if (!value) {
    throw TOptionError(option, text,
                       most == std::numeric_limits<int>::max() && ReadWholeNumber(text, 0, most)
                           ? "must be " + IntToStr(least) + " or more"
                           : "must be from " + IntToStr(least) + " to " + IntToStr(most));
  }
  return static_cast<int>(*value);
}

std::uint64_t ReadOneSeed(std::string_view option, std::string_view text) {
  const auto seed = ReadSeed(text);
  if (!seed) {
    throw TOptionError(option, text,
                       "expected a whole number from 0 to " + std::to_string(LargestSeed));
  }
  return *seed;
}

TShard ReadShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  const auto count =
      slash == std::string_view::npos
          ? std::nullopt
          : ReadWholeNumber(text.substr(slash + 1), 1, std::numeric_limits<int>::max());
  const auto index = count ? ReadWholeNumber(text.substr(0, slash), 0, *count - 1) : std::nullopt;
  if (!index || !count) {
    throw TOptionError("--shard", text, "expected K/N with 0 <= K < N");
  }
  return {static_cast<int>(*index), static_cast<int>(*count)};
}

// One of our readers as a CLI11 check of an option's text: the value read goes to `into`, and a
// text the reader refuses stops the parse, its refusal kept in `refusal` in our own words. (CLI11's
// own conversion of numbers would take "010" as octal and "0x10" as hexadecimal.)
template <typename TValue, typename TRead>
CLI::Validator Reading(std::string description, TRead read, TValue& into,
                       std::optional<TOptionError>& refusal) {
  return CLI::Validator(
      [read, &into, &refusal](const std::string& text) -> std::string {
        try {
          into = read(text);
          return {};
        } catch (const TOptionError& error) {
          if (!refusal) {
            refusal = error;
          }
          return error.what();
        }
      },
      std::move(description));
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
      const auto value =
          ReadWholeNumber(item.substr(from, colon - from), std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::max());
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

std::vector<std::uint64_t> ParseSeedList(std::string_view option, std::string_view text) {
  std::vector<std::uint64_t> seeds;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const auto seed = ReadSeed(text.substr(start, comma - start));
    if (!seed) {
      throw TOptionError(
          option, text,
          "expected seeds from 0 to " + std::to_string(LargestSeed) + ", one or a list (5,9,12)");
    }
    if (static_cast<std::int64_t>(seeds.size()) >= MostValuesInAList) {
      throw TOptionError(option, text, "too many values");
    }
    seeds.push_back(*seed);
    start = comma + 1;
  }
  std::sort(seeds.begin(), seeds.end());
  seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
  return seeds;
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

  TBatchOptions options;
  TSweepSpec& sweep = options.Sweep;
  sweep.Seed = clockSeed;
  options.Jobs = defaultJobs;
  std::optional<TOptionError> refusal;  // the first refusal by one of our readers
  std::string text;                     // the texts our readers read into their own values
  std::string centres = "ten", format = "csv";
  const int most = std::numeric_limits<int>::max();

  app.add_option("--agents", text, "agent counts, 0 to 1600 (default 800)")
      ->type_name("LIST")
      ->check(Reading("", ReadAgents, sweep.Agents, refusal));
  app.add_option("--threshold", text, "thresholds in eighths, 0 to 8 (default 3)")
      ->type_name("LIST")
      ->check(Reading("", ReadThresholds, sweep.ThresholdEighths, refusal));
  app.add_option("--centres", centres, "ten, middle or both (default ten)")
      ->type_name("MODE")
      ->check(CLI::IsMember({"ten", "middle", "both"}));
  CLI::Option* runs =
      app.add_option("--runs", text, "runs per setting (default 1)")
          ->type_name("N")
          ->check(Reading(
              "", [&](std::string_view t) { return ReadCount("--runs", t, 1, most); }, sweep.Runs,
              refusal));
  app.add_option("--max-steps", text,
                 "a run still going after M steps is recorded as not stopped (default 3000)")
      ->type_name("M")
      ->check(Reading(
          "", [&](std::string_view t) { return ReadCount("--max-steps", t, 1, most); },
          sweep.MaxSteps, refusal));
  CLI::Option* seed =
      app.add_option("--seed", text,
                     "the sweep's seed, 0 to 9007199254740991, from which every run's seed "
                     "follows (default: from the clock, and shown)")
          ->type_name("S")
          ->check(Reading(
              "", [](std::string_view t) { return ReadOneSeed("--seed", t); }, sweep.Seed,
              refusal));
  app.add_option("--run-seed", text,
                 "make the runs of these run seeds (a seed the window or a record shows), "
                 "each with every setting, in place of --runs and --seed")
      ->type_name("S[,S...]")
      ->excludes(runs)
      ->excludes(seed)
      ->check(Reading(
          "", [](std::string_view t) { return ParseSeedList("--run-seed", t); }, sweep.RunSeeds,
          refusal));
  app.add_option(
         "--jobs", text,
         "threads making runs (default: every core, here " + std::to_string(defaultJobs) + ")")
      ->type_name("J")
      ->check(Reading(
          "", [](std::string_view t) { return ReadCount("--jobs", t, 1, 1024); }, options.Jobs,
          refusal));
  app.add_option("--shard", text,
                 "make only slice K of N of the sweep's runs, K from 0 (default 0/1)")
      ->type_name("K/N")
      ->check(Reading("", ReadShard, options.Shard, refusal));
  app.add_option("--out", options.Out, "write the records to FILE (default: standard output)")
      ->type_name("FILE");
  app.add_option("--format", format, "csv or jsonl (default csv)")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"csv", "jsonl"}));
  app.add_flag("--series", sweep.Series, "one record per step instead of per run");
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
    if (refusal) {
      throw TOptionError(*refusal);
    }
    throw TOptionError(Shown(OneLine(error.what())));
  }

  if (mergeCommand->parsed()) {
    if (merge.Out == "-") {
      merge.Out.clear();
    }
    return merge;
  }

  sweep.TenCenters = CentresOf(centres);
  options.SeedGiven = seed->count() > 0;
  if (!sweep.RunSeeds.empty()) {
    sweep.Runs = static_cast<int>(sweep.RunSeeds.size());
  }
  options.Format = format == "jsonl" ? TRecordFormat::Jsonl : TRecordFormat::Csv;
  if (options.Out == "-") {
    options.Out.clear();
  }
  if (!options.Plot.empty() && !EndsWith(Lowercase(options.Plot), ".png") &&
      !EndsWith(Lowercase(options.Plot), ".svg")) {
    throw TOptionError("--plot", options.Plot, "the file name must end in .png or .svg");
  }
  return options;
}

TBatchOptions ParseSweepOptions(std::string_view text) {
  std::vector<std::string> words{"segregation-batch"};
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t space = std::min(text.find(' ', start), text.size());
    words.emplace_back(text.substr(start, space - start));
    start = space + 1;
  }
  std::vector<const char*> arguments;
  for (const std::string& word : words) {
    arguments.push_back(word.c_str());
  }
  TCommand command = ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), 0, 1);
  auto* options = std::get_if<TBatchOptions>(&command);
  if (options == nullptr || (!options->SeedGiven && options->Sweep.RunSeeds.empty()) ||
      options->Sweep.OptionsText(options->Shard) != text) {
    throw TOptionError("not the options of a sweep as segregation-batch writes them: '" +
                       Shown(text) + "'");
  }
  return *options;
}

}  // namespace segregation
