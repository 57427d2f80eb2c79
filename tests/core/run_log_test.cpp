// What a front end keeps of a run: its first steps up to the cap, the cut, and the export of it.
#include "run_log.h"

#include <gtest/gtest.h>

#include <string>

#include "run_export.h"

namespace segregation {
namespace {

TStepRecord StepNumber(int step) {
  return {step, step, 800 - step, 50.5, 7.25, 3};
}

// Keeps the cap's steps exactly and is cut by the first step past them, not before.
TEST(RunLog, KeepsExactlyTheCapsStepsAndIsCutByTheNextOne) {
  for (const std::size_t cap : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
    TRunLog log(cap);
    log.Start(TRunSettings{}, 9);
    for (int step = 1; step <= static_cast<int>(cap); ++step) {
      log.Add(StepNumber(step));
    }
    EXPECT_EQ(log.Steps().size(), cap);
    EXPECT_FALSE(log.Cut()) << "cut at the cap's own step, cap " << cap;
    log.Add(StepNumber(static_cast<int>(cap) + 1));
    log.Add(StepNumber(static_cast<int>(cap) + 2));
    EXPECT_EQ(log.Steps().size(), cap);
    EXPECT_TRUE(log.Cut());
    if (cap > 0) {
      EXPECT_EQ(log.Steps().back().Step, static_cast<int>(cap));
    }
    EXPECT_NE(log.ExportText().find("\n# cut after step " + std::to_string(cap) +
                                    ": the run went on, its later steps are not kept\n"),
              std::string::npos)
        << log.ExportText();
  }
}

// The cap every front end keeps: a million steps.
TEST(RunLog, TheFrontEndsCapIsAMillionSteps) {
  TRunLog log;
  EXPECT_EQ(log.Cap(), 1'000'000u);
  log.Start(TRunSettings{}, 1);
  for (int step = 1; step <= 1'000'000; ++step) {
    log.Add(StepNumber(step));
  }
  EXPECT_FALSE(log.Cut());
  log.Add(StepNumber(1'000'001));
  EXPECT_TRUE(log.Cut());
  EXPECT_EQ(log.Steps().size(), 1'000'000u);
  EXPECT_EQ(log.Steps().back().Step, 1'000'000);
}

// A new run starts afresh: its own settings and seed, no steps, not cut.
TEST(RunLog, ANewRunStartsAfresh) {
  TRunLog log(2);
  TRunSettings first;
  first.Agents = 300;
  log.Start(first, 5);
  for (int step = 1; step <= 3; ++step) {
    log.Add(StepNumber(step));
  }
  ASSERT_TRUE(log.Cut());
  TRunSettings second;
  second.Agents = 50;
  second.TenCenters = false;
  second.ThresholdEighths = 6;
  log.Start(second, 77);
  EXPECT_TRUE(log.Steps().empty());
  EXPECT_FALSE(log.Cut());
  EXPECT_EQ(log.Seed(), 77u);
  log.Add({1, 20, 30, 40, 3, 6});
  EXPECT_EQ(log.ExportText(), RunDataFirstLine() +
                                  "# agents: 50\n# centres: middle\n# threshold_eighths: 6\n"
                                  "# threshold_percent: 75\n# seed: 77\n"
                                  "# mean_centre_distance_unit: cells\n"
                                  "step,satisfied,unsatisfied,like_share,mean_centre_distance\n"
                                  "1,20,30,40,3\n");
}

}  // namespace
}  // namespace segregation
