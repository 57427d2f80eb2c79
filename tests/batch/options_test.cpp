// The command line of segregation-batch: what a sweep is asked. The lists, ranges and seeds of its
// settings are read by the core (tests/core/sweep_settings_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "sweep.h"

namespace segregation {
namespace {

// Puts the program's name first, as in a real argv. The fixed 4242 stands in for the clock's seed
// and 2 for the number of cores, so the defaults can be checked on every machine. Tests take the
// kind of command they expect with std::get, which throws if the line was read as another kind.
TCommand Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "segregation-batch");
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), 4242, 2);
}

TEST(CommandLine, DefaultsAreTheWindowsSettingsOnEveryCore) {
  const auto options = std::get<TBatchOptions>(Parse({}));
  EXPECT_EQ(options.Sweep.Agents, std::vector<int>{800});
  EXPECT_EQ(options.Sweep.TenCenters, std::vector<bool>{true});
  EXPECT_EQ(options.Sweep.ThresholdEighths, std::vector<int>{3});
  EXPECT_EQ(options.Sweep.Runs, 1);
  EXPECT_EQ(options.Sweep.MaxSteps, 3000);
  EXPECT_FALSE(options.Sweep.Series);
  EXPECT_EQ(options.Sweep.Seed, 4242u) << "the clock's seed";
  EXPECT_FALSE(options.SeedGiven);
  EXPECT_EQ(options.Jobs, 2);
  // Shard 0 of 1 is the whole sweep.
  EXPECT_EQ(options.Shard.Index, 0);
  EXPECT_EQ(options.Shard.Count, 1);
  EXPECT_EQ(options.Format, TRecordFormat::Csv);
  EXPECT_TRUE(options.Out.empty());
}

TEST(CommandLine, ReadsASweepAndRepeatsItInItsOptionsText) {
  // The seed is 2^53 - 1, the largest accepted, and the plot's name has its ending in capitals.
  // The list 0,4,8 is evenly spaced and comes back as the range 0:8:4, first, last and step.
  const auto options = std::get<TBatchOptions>(Parse(
      {"--agents", "200:1600:200", "--threshold", "0,4,8",  "--centres",        "both",   "--runs",
       "100",      "--max-steps",  "50",          "--seed", "9007199254740991", "--jobs", "3",
       "--shard",  "2/4",          "--format",    "jsonl",  "--series",         "--out",  "x.jsonl",
       "--plot",   "x.SVG",        "--quiet"}));
  EXPECT_EQ(options.Sweep.TenCenters, (std::vector<bool>{true, false}));
  EXPECT_EQ(options.Sweep.Seed, 9007199254740991u);
  EXPECT_TRUE(options.SeedGiven);
  EXPECT_EQ(options.Jobs, 3);
  EXPECT_EQ(options.Shard.Index, 2);
  EXPECT_EQ(options.Shard.Count, 4);
  EXPECT_EQ(options.Format, TRecordFormat::Jsonl);
  EXPECT_EQ(options.Out, "x.jsonl");
  EXPECT_EQ(options.Plot, "x.SVG");
  EXPECT_TRUE(options.Quiet);
  // The text holds what decides the records' content and puts the options in a fixed order,
  // whatever order they were given in. Jobs, format, output, plot and quiet are left out, so
  // shards made with different numbers of jobs still carry the same text.
  EXPECT_EQ(options.Sweep.OptionsText(),
            "--agents 200:1600:200 --centres both --threshold 0:8:4 --runs 100 --max-steps 50 "
            "--seed 9007199254740991 --series");
  // The shard is added at the end, and only when it is passed in, so the text before it is the
  // same for all shards of a sweep.
  EXPECT_EQ(options.Sweep.OptionsText(options.Shard),
            "--agents 200:1600:200 --centres both --threshold 0:8:4 --runs 100 --max-steps 50 "
            "--seed 9007199254740991 --series --shard 2/4");
}

// Given run seeds make the runs: each setting's runs are theirs, ascending, each once.
TEST(CommandLine, RunSeedsAreTheRunsOfEachSetting) {
  // The list is out of order, has 5 twice and has spaces around 17; three seeds remain, and their
  // number becomes the number of runs. No --runs is given, as the two options exclude each other.
  const auto options = std::get<TBatchOptions>(
      Parse({"--run-seed", "9007199254740991,5, 17 ,5", "--threshold", "2,3", "--series"}));
  EXPECT_EQ(options.Sweep.RunSeeds, (std::vector<std::uint64_t>{5, 17, 9007199254740991}));
  EXPECT_EQ(options.Sweep.Runs, 3);
  const TSweepPlan plan(options.Sweep);
  // Two thresholds with three seeds each make six runs. Task 4 is setting 4 / 3 = 1 and run 4 % 3
  // = 1, whose seed is the second in ascending order, 17.
  ASSERT_EQ(plan.Count(), 6);
  EXPECT_EQ(plan.SeedOf(plan.Task(4)), 17u) << "setting 1, run 1";
  EXPECT_EQ(options.Sweep.OptionsText(),
            "--agents 800 --centres ten --threshold 2,3 --run-seed 5,17,9007199254740991 "
            "--max-steps 3000 --series");
  // A record file made from given seeds must be readable by a merge, so its options text has to
  // give the same seeds back.
  EXPECT_EQ(ParseSweepOptions(options.Sweep.OptionsText()).Sweep.RunSeeds, options.Sweep.RunSeeds);
}

// Each text refused names the option and the value (CLI11's own refusals included), and seeds
// have 53 bits everywhere.
TEST(CommandLine, RefusesNamingTheOptionAndTheValue) {
  // Numbers are tried just past their limits: 9007199254740992 is 2^53, and 2147483648 is one more
  // than the largest int. An empty message marks a value that must be accepted: 010 has to give
  // 10, where octal would give 8.
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{"--seed", "9007199254740992"}, "--seed '9007199254740992': expected a whole number"},
      {{"--run-seed", "1,9007199254740992"}, "--run-seed '1,9007199254740992'"},
      {{"--run-seed", "1,,2"}, "--run-seed '1,,2'"},
      {{"--run-seed", "-1"}, "--run-seed '-1'"},
      {{"--run-seed", "3", "--runs", "2"}, "--runs excludes --run-seed"},
      {{"--run-seed", "3", "--seed", "2"}, "--seed excludes --run-seed"},
      {{"--runs", "010"}, ""},  // plain decimal: leading zeros are read, not octal
      {{"--runs", "0x10"}, "--runs '0x10': not a whole number"},
      {{"--runs", "+5"}, "--runs '+5': not a whole number"},
      {{"--runs", " 5"}, "--runs ' 5': not a whole number"},
      {{"--runs", "2147483648"}, "--runs '2147483648': must be from 1 to 2147483647"},
      {{"--max-steps", "0"}, "--max-steps '0': must be 1 or more"},
      {{"--jobs", "1025"}, "--jobs '1025': must be from 1 to 1024"},
      {{"--shard", "1/"}, "--shard '1/': expected K/N"},
      {{"--shard", "0/2147483648"}, "--shard '0/2147483648': expected K/N"},
      {{"--centres", "Ten"}, "--centres: Ten not in {ten,middle,both}"},
      {{"--format", "json"}, "--format: json not in {csv,jsonl}"},
      // Control characters are shown, not sent to the terminal.
      {{"--runs", "1\n\x1b[2J"}, "--runs '1\\x0A\\x1B[2J': not a whole number"},
      {{"--format", "\x1b[2J"}, "--format: \\x1B[2J not in {csv,jsonl}"},
  };
  for (const auto& [arguments, says] : cases) {
    if (says.empty()) {
      EXPECT_EQ(std::get<TBatchOptions>(Parse(arguments)).Sweep.Runs, 10);
      continue;
    }
    try {
      Parse(arguments);
      ADD_FAILURE() << "accepted " << arguments.back();
    } catch (const TOptionError& error) {
      // Only a part is compared, so the wording after the option and its value may change without
      // breaking the cases.
      EXPECT_NE(std::string(error.what()).find(says), std::string::npos)
          << error.what() << "\n  expected: " << says;
    }
  }
}

// A record file's options line is read back only as the runner writes it.
TEST(SweepOptions, AreReadBackOnlyAsWritten) {
  // The shard is part of the text, so it must survive the round trip as well as the sweep's own
  // settings.
  const std::string text =
      "--agents 800 --centres both --threshold 0:8 --runs 100 "
      "--max-steps 3000 --seed 1 --shard 3/4";
  const TBatchOptions options = ParseSweepOptions(text);
  EXPECT_EQ(options.Sweep.OptionsText(options.Shard), text);
  // In turn: no seed, a seed with a leading zero, two spaces in a row, an option that is no part
  // of a sweep, two other kinds of command, and nothing at all. Several differ from a good text
  // only in spelling; refusing them leaves one spelling for each sweep, so headers can be compared
  // as text.
  for (const char* other :
       {"--agents 800 --centres both --threshold 0:8 --runs 100 --max-steps 3000",
        "--agents 800 --centres both --threshold 0:8 --runs 100 --max-steps 3000 --seed 01",
        "--agents 800  --centres both --threshold 0:8 --runs 100 --max-steps 3000 --seed 1",
        "--agents 800 --centres both --threshold 0:8 --runs 100 --max-steps 3000 --seed 1 "
        "--out x",
        "--help", "merge x", ""}) {
    EXPECT_THROW(ParseSweepOptions(other), TOptionError) << other;
  }
}

TEST(CommandLine, AnOptionGivenAgainOverridesItsEarlierValue) {
  // Index and count are replaced together: a mix of the two values, such as 0/2, would be another
  // shard.
  const auto options = std::get<TBatchOptions>(Parse({"--shard", "0/1", "--shard", "1/2"}));
  EXPECT_EQ(options.Shard.Index, 1);
  EXPECT_EQ(options.Shard.Count, 2);
}

TEST(CommandLine, MergeTakesFilesAndAnOutput) {
  // --out takes just the one value after it, so "a" and "b" remain as inputs, in the order given.
  const auto merge = std::get<TMergeOptions>(Parse({"merge", "--out", "all.csv", "a", "b"}));
  EXPECT_EQ(merge.Inputs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(merge.Out, "all.csv");
}

TEST(CommandLine, HelpShowsEveryOptionAndAnExample) {
  const auto help = std::get<TInformation>(Parse({"--help"}));
  // A list kept by hand: a new option is checked here only once it is added.
  for (const char* option : {"--agents", "--threshold", "--centres", "--runs", "--max-steps",
                             "--seed", "--jobs", "--shard", "--out", "--format", "--series",
                             "--plot", "--quiet", "--version", "merge", "Example"}) {
    EXPECT_NE(help.Text.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(std::get<TInformation>(Parse({"--version"})).Text, ProgramVersion() + "\n");
}

}  // namespace
}  // namespace segregation
