// The run data every front end exports: its first line, the settings the run was set up with,
// the moves of the threshold, the cut, and the steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "number_text.h"
#include "records.h"
#include "run_export.h"

namespace segregation {
namespace {

// The version the runner gives ("segregation-batch 1.0" gives "1.0").
std::string ProjectVersion() {
  const std::string program = ProgramVersion();
  return program.substr(program.find(' ') + 1);
}

TEST(RunData, FirstLineNamesTheProgramAndTheRecordsFormat) {
  EXPECT_EQ(RunDataFirstLine(), "# segregation " + ProjectVersion() + " records 3\n");
}

TEST(RunData, SaysWhereItsRecordsWereCut) {
  TRunSettings settings;
  settings.TenCenters = false;
  const std::string text =
      RunDataText(settings, 42, {{1, 0, 800, 51.5, 7, 3}, {2, 10, 790, 52, 6.5, 3}}, true);
  EXPECT_EQ(text, "# segregation " + ProjectVersion() +
                      " records 3\n"
                      "# agents: 800\n# centres: middle\n# threshold_eighths: 3\n"
                      "# threshold_percent: 37.5\n# seed: 42\n# mean_centre_distance_unit: cells\n"
                      "# cut after step 2: the run went on, its later steps are not kept\n"
                      "step,satisfied,unsatisfied,like_share,mean_centre_distance\n"
                      "1,0,800,51.5,7\n2,10,790,52,6.5\n");
}

// The settings' lines name the threshold the run was set up with; each move during the run has
// its line at the first step judged by it, and a move back has one too.
TEST(RunData, NamesEveryMoveOfTheThresholdAtTheFirstStepJudgedByIt) {
  TRunSettings settings;
  settings.Agents = 50;
  settings.ThresholdEighths = 3;
  const std::vector<TStepRecord> steps = {{1, 0, 50, 50, 7, 3},
                                          {2, 1, 49, 51, 7, 3},
                                          {3, 2, 48, 52, 7, 5},
                                          {4, 3, 47, 53, 7, 5},
                                          {5, 4, 46, 54, 7, 3}};
  const std::string text = RunDataText(settings, 7, steps, false);
  EXPECT_EQ(text, RunDataFirstLine() +
                      "# agents: 50\n# centres: ten\n# threshold_eighths: 3\n"
                      "# threshold_percent: 37.5\n# seed: 7\n# mean_centre_distance_unit: cells\n"
                      "# threshold_eighths from step 3: 5\n"
                      "# threshold_eighths from step 5: 3\n"
                      "step,satisfied,unsatisfied,like_share,mean_centre_distance\n"
                      "1,0,50,50,7\n2,1,49,51,7\n3,2,48,52,7\n4,3,47,53,7\n5,4,46,54,7\n");
}

// A run cut before its first step was kept (no steps at all) says so at step 0.
TEST(RunData, ACutWithNoStepsKeptIsAtStepZero) {
  const std::string text = RunDataText(TRunSettings{}, 1, {}, true);
  EXPECT_NE(text.find("\n# cut after step 0: "), std::string::npos) << text;
}

// The lines written in parts by one writer, which keeps the reals' texts from part to part, are
// the lines of the steps each written on its own: with reals that come again soon and late, more
// of them than it keeps texts of, and parts of every length.
TEST(RunData, LinesWrittenInPartsAreEachStepsOwnLine) {
  std::vector<TStepRecord> steps;
  std::string expected;
  for (int i = 0; i < 120'000; ++i) {
    const double likeShare = 100.0 * ((i * 7919) % 45'000) / 45'000;
    const double distance = (i % 13) / 8.0 + (i % 2 == 0 ? 1e-7 : 3e15);
    steps.push_back({i + 1, i % 801, 800 - i % 801, likeShare, distance, 3});
    expected += IntToStr(i + 1) + "," + IntToStr(i % 801) + "," + IntToStr(800 - i % 801) + "," +
                FloatToStr(likeShare, ".") + "," + FloatToStr(distance, ".") + "\n";
  }
  TRunDataLines lines;
  std::string text;
  std::size_t from = 0;
  for (std::size_t part = 1; from < steps.size(); ++part) {
    std::string written;
    lines.Append(written, steps, from, from + part * 97);
    text += written;
    from += part * 97;
  }
  EXPECT_EQ(text, expected);
  std::string whole;
  AppendRunDataLines(whole, steps, 0, steps.size());
  EXPECT_EQ(whole, expected);
}

}  // namespace
}  // namespace segregation
