/*
 * Turns a command line into one of three commands: a sweep to make, shard files to merge, or a
 * text to print. CLI11 splits the arguments and matches the options, while the numbers, lists and
 * shards are read by the program's own readers, which run as CLI11 checks and store their values
 * straight into the options being built. Whatever is refused leaves as TOptionError, whether a
 * reader or CLI11 refused it. The options text held in a record file goes through the same parser,
 * and is then compared with the text written back from the parsed result.
 */
#include "options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <limits>

#include "number_text.h"
#include "run.h"
#include "sweep_settings.h"

namespace segregation {

namespace {

// One of our readers as a CLI11 check of an option's text: the value read goes to `into`, and a
// text the reader refuses stops the parse, its refusal kept in `refusal` in our own words. (CLI11's
// own conversion of numbers would take "010" as octal and "0x10" as hexadecimal.)
template <typename TValue, typename TRead>
CLI::Validator Reading(std::string description, TRead read, TValue& into,
                       std::optional<TOptionError>& refusal) {
  // The check holds `into` and `refusal` by reference, so both must still exist when the app
  // parses, not just when the option is added.
  return CLI::Validator(
      [read, &into, &refusal](const std::string& text) -> std::string {
        try {
          into = read(text);
          // To CLI11 an empty result means the text is accepted; a text that is not empty makes it
          // throw a ValidationError.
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

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127 in a file name.
std::string Lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool EndsWith(std::string_view text, std::string_view end) {
  // The sizes are compared first because the subtraction is unsigned: for "a" and ".png", 1 - 4
  // would wrap to a huge position and substr would throw.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// CLI11 writes some messages over several lines; ours are one line each.
std::string OneLine(std::string text) {
  // Inner line breaks become spaces and those at the end are then trimmed, so "a\nb\n" becomes "a
  // b".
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

  // Defaults are stored before the parse and an option overwrites its own only when it is given,
  // so the clock's seed stays unless --seed replaces it.
  TBatchOptions options;
  TSweepSpec& sweep = options.Sweep;
  sweep.Seed = clockSeed;
  options.Jobs = defaultJobs;
  std::optional<TOptionError> refusal;  // the first refusal by one of our readers
  std::string text;                     // the texts our readers read into their own values
  std::string centres = "ten", format = "csv";
  const int most = std::numeric_limits<int>::max();

  // `text` is only a place for CLI11 to put its copy. Many options share it and nothing reads it
  // after the parse; the values arrive through Reading. The default policy set above has to come
  // before this first option, since CLI11 copies the defaults into an option as it is added.
  app.add_option("--agents", text, "agent counts, 0 to 1600 (default 800)")
      ->type_name("LIST")
      ->check(Reading("", ReadAgents, sweep.Agents, refusal));
  app.add_option("--threshold", text, "thresholds in eighths, 0 to 8 (default 3)")
      ->type_name("LIST")
      ->check(Reading("", ReadThresholds, sweep.ThresholdEighths, refusal));
  app.add_option("--centres", centres, "ten, middle or both (default ten)")
      ->type_name("MODE")
      ->check(CLI::IsMember({"ten", "middle", "both"}));
  // The pointer is kept, as is the one for --seed, so that --run-seed can exclude both.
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
  // No subcommand means a sweep, so none is required.
  app.require_subcommand(0, 1);

  // CLI11 reports help and version by throwing, and those types derive from ParseError, so their
  // handlers must stand before the ParseError one or they would be taken for errors.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return TInformation{app.help()};
  } catch (const CLI::CallForAllHelp&) {
    return TInformation{app.help("", CLI::AppFormatMode::All)};
  } catch (const CLI::CallForVersion&) {
    return TInformation{ProgramVersion() + "\n"};
  } catch (const CLI::ParseError& error) {
    // A reader's refusal goes first because CLI11's exception carries the same message in its own
    // wrapping.
    if (refusal) {
      throw TOptionError(*refusal);
    }
    throw TOptionError(Shown(OneLine(error.what())));
  }

  if (mergeCommand->parsed()) {
    // "-" and no --out at all both end up as the empty name, which stands for standard output.
    if (merge.Out == "-") {
      merge.Out.clear();
    }
    return merge;
  }

  sweep.TenCenters = CentresOf(centres);
  // The count has to be read after the parse; the seed's value cannot tell whether it came from
  // the clock.
  options.SeedGiven = seed->count() > 0;
  // With run seeds the number of runs follows from the list: two seeds give Runs = 2, whatever the
  // default was.
  if (!sweep.RunSeeds.empty()) {
    sweep.Runs = static_cast<int>(sweep.RunSeeds.size());
  }
  options.Format = format == "jsonl" ? TRecordFormat::Jsonl : TRecordFormat::Csv;
  if (options.Out == "-") {
    options.Out.clear();
  }
  // Only the comparison uses lower case, so "Sweep.PNG" passes and keeps its spelling. An empty
  // name means no figure and is not checked.
  if (!options.Plot.empty() && !EndsWith(Lowercase(options.Plot), ".png") &&
      !EndsWith(Lowercase(options.Plot), ".svg")) {
    throw TOptionError("--plot", options.Plot, "the file name must end in .png or .svg");
  }
  return options;
}

TBatchOptions ParseSweepOptions(std::string_view text) {
  // The first word stands in for the program's name, which CLI11 skips as argv[0].
  std::vector<std::string> words{"segregation-batch"};
  std::size_t start = 0;
  // For "a b" the words start at 0 and 2; find then gives npos, min turns it into 3, and start
  // becomes 4, which ends the loop. Two spaces in a row, or one at the end, give an empty word.
  while (start <= text.size()) {
    const std::size_t space = std::min(text.find(' ', start), text.size());
    words.emplace_back(text.substr(start, space - start));
    start = space + 1;
  }
  // The pointers lead into the strings of `words`, so they are taken once it is complete: growing
  // it could move the strings.
  std::vector<const char*> arguments;
  for (const std::string& word : words) {
    arguments.push_back(word.c_str());
  }
  TCommand command = ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), 0, 1);
  auto* options = std::get_if<TBatchOptions>(&command);
  // A merge or a help text gives a null pointer, which must be tested first. A seed or run seeds
  // must be present, or the 0 passed above would count as the sweep's seed. OptionsText sees only
  // the sweep and the shard, so adding "--jobs 4" to a matching text leaves its result unchanged
  // and the comparison fails.
  if (options == nullptr || (!options->SeedGiven && options->Sweep.RunSeeds.empty()) ||
      options->Sweep.OptionsText(options->Shard) != text) {
    throw TOptionError("not the options of a sweep as segregation-batch writes them: '" +
                       Shown(text) + "'");
  }
  return *options;
}

}  // namespace segregation
