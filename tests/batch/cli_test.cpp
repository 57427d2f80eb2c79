// The segregation-batch program itself: refusals, repeatable files, interruptions and the plot.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch_program.h"

namespace segregation {
namespace {

namespace fs = std::filesystem;

using test::BatchProgram;
using test::TFinished;

struct TRefusal {
  std::vector<std::string> Arguments;
  std::string Named;  // the option and the value the message must name
};

void PrintTo(const TRefusal& refusal, std::ostream* out) {
  for (const std::string& argument : refusal.Arguments) {
    *out << argument << ' ';
  }
}

class Refusal : public BatchProgram, public ::testing::WithParamInterface<TRefusal> {};

// Bad input: one line naming the option and the value, status 2, and no file at all.
TEST_P(Refusal, SaysWhatIsWrongInOneLineAndWritesNothing) {
  std::vector<std::string> arguments = {"--seed", "1", "--out", "out.csv", "--plot", "out.png"};
  arguments.insert(arguments.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
  const TFinished finished = Run(arguments);
  EXPECT_EQ(finished.Status, 2) << finished.Err;
  EXPECT_EQ(finished.Err.rfind("segregation-batch: ", 0), 0u) << finished.Err;
  EXPECT_EQ(std::count(finished.Err.begin(), finished.Err.end(), '\n'), 1) << finished.Err;
  EXPECT_NE(finished.Err.find(GetParam().Named), std::string::npos) << finished.Err;
  EXPECT_EQ(finished.Out, "");
  EXPECT_TRUE(Entries().empty()) << Entries().front();
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, Refusal,
    ::testing::Values(
        TRefusal{{"--frobnicate"}, "--frobnicate"}, TRefusal{{"stray"}, "stray"},
        TRefusal{{"--agents", ""}, "--agents ''"},
        TRefusal{{"--agents", "1,,2"}, "--agents '1,,2'"},
        TRefusal{{"--agents", "800:200"}, "--agents '800:200'"},
        TRefusal{{"--agents", "2x"}, "--agents '2x'"}, TRefusal{{"--agents=-1"}, "--agents '-1'"},
        TRefusal{{"--agents", "800,1601"},
                 "--agents '800,1601': '1601' agents do not fit on the 1600 cells"},
        TRefusal{{"--threshold", "9"}, "--threshold '9'"},
        TRefusal{{"--threshold", "0:9"}, "--threshold '0:9'"},
        TRefusal{{"--threshold=-1"}, "--threshold '-1'"},
        TRefusal{{"--threshold", "1:8:0"}, "--threshold '1:8:0'"},
        TRefusal{{"--centres", "three"}, "--centres: three not in {ten,middle,both}"},
        TRefusal{{"--runs", "0"}, "--runs '0'"}, TRefusal{{"--runs", "many"}, "--runs 'many'"},
        TRefusal{{"--max-steps", "0"}, "--max-steps '0'"},
        TRefusal{{"--seed", "-3"}, "--seed '-3'"}, TRefusal{{"--jobs", "0"}, "--jobs '0'"},
        TRefusal{{"--shard", "4/4"}, "--shard '4/4'"},
        TRefusal{{"--shard", "1/0"}, "--shard '1/0'"}, TRefusal{{"--shard", "2"}, "--shard '2'"},
        TRefusal{{"--shard", "-1/4"}, "--shard '-1/4'"},
        TRefusal{{"--format", "xml"}, "--format: xml not in {csv,jsonl}"},
        TRefusal{{"--seed", "9007199254740992"}, "--seed '9007199254740992'"},
        TRefusal{{"--run-seed", "5,x"}, "--run-seed '5,x'"},
        TRefusal{{"--plot", "figure.pdf"}, "--plot 'figure.pdf'"}, TRefusal{{"--runs"}, "--runs"}));

TEST_F(BatchProgram, TheSameCommandGivesTheSameFileOnAnyNumberOfThreads) {
  const std::vector<std::string> sweep = {"--runs", "4", "--threshold", "2:4", "--centres", "both",
                                          "--seed", "9", "--max-steps", "300", "--quiet"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), sweep.begin(), sweep.end());
    return more;
  };
  ASSERT_EQ(Run(with({"--jobs", "2", "--out", "a.csv"})).Status, 0);
  ASSERT_EQ(Run(with({"--jobs", "2", "--out", "b.csv"})).Status, 0);
  ASSERT_EQ(Run(with({"--jobs", "1", "--out", "c.csv"})).Status, 0);
  const TFinished toStdout = Run(with({"--jobs", "3"}));
  const std::string records = Read(folder_ / "a.csv");
  EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 3 + 24);
  EXPECT_EQ(Read(folder_ / "b.csv"), records);
  EXPECT_EQ(Read(folder_ / "c.csv"), records);
  EXPECT_EQ(toStdout.Out, records);
  EXPECT_EQ(toStdout.Err, "") << "--quiet";
  EXPECT_EQ(
      records.substr(0, records.find('\n')),
      "# segregation-batch 1.0 records 3 --agents 800 --centres both --threshold 2:4 --runs 4 "
      "--max-steps 300 --seed 9");
}

// Without --seed the clock gives the sweep's seed; the file's first line and the summary show
// it, and the options on that line make the same file again.
TEST_F(BatchProgram, ASeedFromTheClockIsShownAndRepeatsTheSweep) {
  const TFinished first = Run({"--runs", "3", "--max-steps", "200", "--out", "first.csv"});
  ASSERT_EQ(first.Status, 0) << first.Err;
  const std::string records = Read(folder_ / "first.csv");
  const std::string line = records.substr(0, records.find('\n'));
  const std::string seed = line.substr(line.rfind(' ') + 1);
  EXPECT_NE(first.Err.find("sweep seed " + seed + " (from the clock"), std::string::npos)
      << first.Err;
  std::vector<std::string> again;
  std::istringstream words(line.substr(line.find("--")));
  for (std::string word; words >> word;) {
    again.push_back(word);
  }
  again.insert(again.end(), {"--out", "again.csv"});
  ASSERT_EQ(Run(again).Status, 0);
  EXPECT_EQ(Read(folder_ / "again.csv"), records);
}

TEST_F(BatchProgram, SummarisesEachSettingOnStandardError) {
  const TFinished finished =
      Run({"--runs", "5", "--agents", "0,800", "--threshold", "8", "--max-steps", "20", "--seed",
           "3", "--format", "jsonl", "--out", "x.jsonl"});
  ASSERT_EQ(finished.Status, 0) << finished.Err;
  EXPECT_NE(finished.Err.find("sweep seed 3\n"), std::string::npos) << finished.Err;
  // Without agents nobody is unsatisfied: every run stops at its first step.
  EXPECT_NE(
      finished.Err.find("ten          0  8/8 100%      5   100.0%        1        1        1"),
      std::string::npos)
      << finished.Err;
  // At 8/8 nobody with an unlike neighbour is: no run stops within 20 steps.
  EXPECT_NE(
      finished.Err.find("ten        800  8/8 100%      5     0.0%        -        -        -"),
      std::string::npos)
      << finished.Err;
  EXPECT_NE(finished.Err.find("10 runs in "), std::string::npos) << finished.Err;
}

// An interrupted sweep leaves no file, not even a half one, and keeps the file it would replace.
TEST_F(BatchProgram, InterruptedLeavesNoFileAndKeepsTheOldOne) {
  for (const int signal : {SIGTERM, SIGINT}) {
    std::ofstream(folder_ / "sweep.csv") << "old\n";
    const pid_t child = Start({"--runs", "100000", "--threshold", "8", "--jobs", "2", "--seed", "1",
                               "--series", "--out", "sweep.csv"});
    // Wait until it writes under its temporary name.
    for (int i = 0; i < 500 && Entries().size() < 4; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(Entries().size(), 4u) << "stdout, stderr, the old file and the new one";
    kill(child, signal);
    const TFinished finished = Wait(child);
    EXPECT_EQ(finished.Status, 128 + signal);
    EXPECT_NE(finished.Err.find("interrupted"), std::string::npos) << finished.Err;
    EXPECT_EQ(Entries(), std::vector<std::string>{"sweep.csv"});
    EXPECT_EQ(Read(folder_ / "sweep.csv"), "old\n");
  }
}

// Ctrl-C while the last run is handed on, after every run was made: still no file and 130.
TEST_F(BatchProgram, InterruptedAsTheLastRunIsHandedOnLeavesNoFile) {
  const TFinished finished = InterruptedAtTheLastRun(
      {"--threshold", "0,8", "--max-steps", "3000", "--series", "--seed", "1", "--jobs", "1",
       "--quiet", "--plot", "figure.svg"});
  EXPECT_EQ(finished.Status, 130) << finished.Err;
  EXPECT_EQ(finished.Err, "segregation-batch: interrupted; no file written\n");
  EXPECT_TRUE(Entries().empty()) << "no figure, no temporary file: " << Entries().front();
}

// Ctrl-C as a merge writes its last run: 130, as before its last line was read.
TEST_F(BatchProgram, MergeInterruptedAsItWritesTheLastRunEndsWith130) {
  ASSERT_EQ(Run({"--threshold", "0,8", "--max-steps", "3000", "--series", "--seed", "1", "--quiet",
                 "--out", "sweep.csv"})
                .Status,
            0);
  const TFinished finished = InterruptedAtTheLastRun({"merge", "sweep.csv"});
  EXPECT_EQ(finished.Status, 130) << finished.Err;
  EXPECT_EQ(finished.Err, "segregation-batch: interrupted; no file written\n");
}

// An interruption while gnuplot draws, after the runs: neither the records nor the figure.
TEST_F(BatchProgram, InterruptedWhileTheFigureIsDrawnLeavesNoFile) {
  fs::create_directory(Path("bin"));
  WriteFile(Path("bin/gnuplot"), "#!/bin/sh\nkill -TERM $PPID\necho '<svg></svg>'\n");
  fs::permissions(Path("bin/gnuplot"), fs::perms::owner_all);
  std::ofstream(folder_ / "x.csv") << "old\n";
  const TFinished finished = Run({"--runs", "2", "--max-steps", "50", "--seed", "1", "--quiet",
                                  "--out", "x.csv", "--plot", "x.svg"},
                                 Path("bin"));
  EXPECT_EQ(finished.Status, 143) << finished.Err;
  EXPECT_EQ(finished.Err, "segregation-batch: interrupted; no file written\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"bin", "x.csv"}));
  EXPECT_EQ(Read(folder_ / "x.csv"), "old\n");
}

// The summary's first line names the sweep's seed, the shard, or the run seeds given; its last
// the runs made, their time and rate and the threads.
TEST_F(BatchProgram, SummaryNamesTheSeedTheShardAndTheThreads) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--runs", "4", "--seed", "5", "--shard", "1/2", "--jobs", "3"},
       "sweep seed 5, shard 1/2\n"},
      {{"--run-seed", "4,9,4", "--jobs", "3"}, "run seeds 2 given\n"},
  };
  for (const auto& [options, first] : cases) {
    std::vector<std::string> arguments = {"--max-steps", "20", "--threshold", "2,8"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const TFinished finished = Run(arguments);
    ASSERT_EQ(finished.Status, 0) << finished.Err;
    EXPECT_EQ(finished.Err.substr(0, first.size()), first) << finished.Err;
    const std::string last = finished.Err.substr(finished.Err.rfind('\n', finished.Err.size() - 2) + 1);
    EXPECT_TRUE(std::regex_match(last, std::regex("4 runs in [0-9]+\\.[0-9] s \\([0-9]+\\.[0-9] runs/s\\) on 3 threads\n")))
        << last;
    EXPECT_EQ(finished.Err.find('\r'), std::string::npos) << "no progress line off a terminal";
  }
}

// Runs the program in `folder` with standard error on a terminal of its own and standard output
// thrown away; the status and what the terminal showed.
TFinished RunOnTerminal(const fs::path& folder, const std::vector<std::string>& arguments) {
  TFinished finished;
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    ADD_FAILURE() << "no terminal";
    return finished;
  }
  const std::string side = ptsname(terminal);
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(side.c_str(), O_RDWR | O_NOCTTY);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0 ||
        !freopen("/dev/null", "w", stdout)) {
      _exit(120);
    }
    std::vector<char*> argv{const_cast<char*>(SEGREGATION_BATCH)};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(SEGREGATION_BATCH, argv.data());
    _exit(127);
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) {
      break;  // EIO once the program has closed its side
    }
    finished.Err.append(buffer, static_cast<std::size_t>(got));
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  finished.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return finished;
}

// On a terminal a progress line shows the runs done and clears itself before the summary;
// --quiet shows neither.
TEST_F(BatchProgram, ShowsProgressOnATerminalOnly) {
  const TFinished shown =
      RunOnTerminal(folder_, {"--runs", "40", "--max-steps", "30", "--seed", "1"});
  ASSERT_EQ(shown.Status, 0) << shown.Err;
  EXPECT_NE(shown.Err.find("\r40 of 40 runs, "), std::string::npos) << shown.Err;
  const std::size_t summary = shown.Err.find("sweep seed 1");
  ASSERT_NE(summary, std::string::npos) << shown.Err;
  EXPECT_EQ(shown.Err.substr(summary - 4, 4), "\r\033[K") << "the line cleared before the summary";

  const TFinished quiet =
      RunOnTerminal(folder_, {"--runs", "40", "--max-steps", "30", "--seed", "1", "--quiet"});
  EXPECT_EQ(quiet.Status, 0) << quiet.Err;
  EXPECT_EQ(quiet.Err, "");
}

// A destination that cannot be made at all is found before any run is made: no progress shows.
TEST_F(BatchProgram, ADestinationThatCannotBeMadeIsFoundBeforeAnyRun) {
  for (const std::string option : {"--out", "--plot"}) {
    const TFinished finished = RunOnTerminal(
        folder_, {"--runs", "4", "--max-steps", "20", "--seed", "1", option, "missing/x.svg"});
    EXPECT_EQ(finished.Status, 1) << finished.Err;
    EXPECT_EQ(finished.Err.rfind("segregation-batch: cannot write " + option + " 'missing/x.svg': ",
                                 0),
              0u)
        << finished.Err;
    EXPECT_EQ(finished.Err.find(" runs"), std::string::npos) << finished.Err;
  }
  EXPECT_TRUE(Entries().empty()) << Entries().front();
}

// "-" names standard output, for the records and for a merge's file.
TEST_F(BatchProgram, ADashNamesStandardOutput) {
  const std::vector<std::string> sweep = {"--runs", "2", "--max-steps", "20", "--seed", "3",
                                          "--quiet"};
  std::vector<std::string> dash = sweep;
  dash.insert(dash.end(), {"--out", "-"});
  const TFinished toDash = Run(dash);
  const TFinished plain = Run(sweep);
  ASSERT_EQ(toDash.Status, 0) << toDash.Err;
  EXPECT_EQ(toDash.Out, plain.Out);
  EXPECT_EQ(std::count(toDash.Out.begin(), toDash.Out.end(), '\n'), 3 + 2);
  EXPECT_TRUE(Entries().empty()) << Entries().front();
  WriteFile(Path("part"), plain.Out);
  const TFinished merged = Run({"merge", "--out", "-", "part"});
  ASSERT_EQ(merged.Status, 0) << merged.Err;
  EXPECT_EQ(merged.Out, plain.Out);
  EXPECT_EQ(Entries(), std::vector<std::string>{"part"});
}

// A gnuplot that fails: one line says so, status 1, the records written and no figure.
TEST_F(BatchProgram, AFailedGnuplotSaysSoAndWritesTheRecords) {
  fs::create_directory(Path("bin"));
  WriteFile(Path("bin/gnuplot"), "#!/bin/sh\necho '<svg>'\nexit 3\n");
  fs::permissions(Path("bin/gnuplot"), fs::perms::owner_all);
  const TFinished finished = Run({"--runs", "2", "--max-steps", "50", "--seed", "1", "--quiet",
                                  "--out", "x.csv", "--plot", "x.svg"},
                                 Path("bin"));
  EXPECT_EQ(finished.Status, 1);
  EXPECT_EQ(finished.Err, "segregation-batch: gnuplot failed; no plot written to 'x.svg'\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"bin", "x.csv"}));
  const std::string records = Read(folder_ / "x.csv");
  EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 3 + 2);
}

// Without gnuplot the records are written all the same, and one line says why no plot is.
TEST_F(BatchProgram, WithoutGnuplotSaysSoAndWritesTheRecords) {
  const TFinished finished = Run({"--runs", "2", "--max-steps", "50", "--seed", "1", "--quiet",
                                  "--out", "x.csv", "--plot", "x.png"},
                                 "/nonexistent");
  EXPECT_EQ(finished.Status, 0);
  EXPECT_EQ(finished.Err,
            "segregation-batch: gnuplot was not found on PATH; no plot written to 'x.png'\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"x.csv"});
}

TEST_F(BatchProgram, MergesShardFiles) {
  const std::vector<std::string> sweep = {
      "--runs", "5", "--threshold", "1:5:2", "--seed", "4", "--max-steps", "100", "--quiet"};
  for (const std::string shard : {"0/3", "1/3", "2/3", "0/1"}) {
    std::vector<std::string> arguments = sweep;
    arguments.insert(arguments.end(),
                     {"--shard", shard, "--out", "part" + shard.substr(0, 1) + shard.substr(2)});
    ASSERT_EQ(Run(arguments).Status, 0);
  }
  const TFinished merged = Run({"merge", "part23", "part03", "part13"});
  ASSERT_EQ(merged.Status, 0) << merged.Err;
  EXPECT_EQ(merged.Out, Read(folder_ / "part01"));
  const TFinished refused = Run({"merge", "--out", "merged", "part03", "part03", "part13"});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Err,
            "segregation-batch: merge: 'part03' line 1: shard 0/3 again, as in 'part03'\n");
  EXPECT_FALSE(fs::exists(folder_ / "merged"));
}

// A run seed met anywhere (a record, the window) makes that run again: a sweep's records, made
// again from their seeds alone, are the same runs step for step.
TEST_F(BatchProgram, RunSeedsMakeTheRunsOfASweepAgain) {
  const TFinished sweep =
      Run({"--runs", "3", "--threshold", "2,6", "--centres", "middle", "--max-steps", "80",
           "--seed", "21", "--series", "--quiet", "--format", "jsonl", "--out", "sweep.jsonl"});
  ASSERT_EQ(sweep.Status, 0) << sweep.Err;
  std::istringstream lines(Read(folder_ / "sweep.jsonl"));
  std::string line;
  std::getline(lines, line);
  std::map<std::string, std::string> bySeed;  // the threshold-6 steps of each run, by seed
  while (std::getline(lines, line)) {
    if (line.find("\"threshold_eighths\":6,") == std::string::npos) {
      continue;
    }
    const std::size_t at = line.find("\"seed\":") + 7;
    const std::string seed = line.substr(at, line.find(',', at) - at);
    // The run's index differs: it is the seed's place in the list given.
    const std::size_t run = line.find("\"run\":");
    bySeed[seed] += line.substr(0, run) + line.substr(line.find(',', run) + 1) + "\n";
  }
  ASSERT_EQ(bySeed.size(), 3u);
  for (const auto& [seed, steps] : bySeed) {
    const TFinished again = Run({"--run-seed", seed, "--threshold", "6", "--centres", "middle",
                                 "--max-steps", "80", "--series", "--quiet", "--format", "jsonl"});
    ASSERT_EQ(again.Status, 0) << again.Err;
    std::istringstream out(again.Out);
    std::getline(out, line);
    EXPECT_NE(line.find("--run-seed " + seed + " --max-steps 80 --series\""), std::string::npos)
        << line;
    std::string made;
    while (std::getline(out, line)) {
      EXPECT_NE(line.find("\"run\":0,"), std::string::npos) << line;
      const std::size_t run = line.find("\"run\":");
      made += line.substr(0, run) + line.substr(line.find(',', run) + 1) + "\n";
    }
    EXPECT_EQ(made, steps) << "seed " << seed;
  }
}

}  // namespace
}  // namespace segregation
