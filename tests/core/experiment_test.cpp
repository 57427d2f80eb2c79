// A run made without a window, as experiments make it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "experiment.h"
#include "headless_window.h"
#include "world.h"

namespace segregation {
namespace {

struct TMakeRunCase {
  TRunSettings Settings;
  std::uint64_t Seed;
};

void PrintTo(const TMakeRunCase& c, std::ostream* os) {
  *os << c.Settings.Agents << " agents, "
      << (c.Settings.TenCenters ? "ten centres" : "middle centre") << ", threshold "
      << c.Settings.ThresholdEighths << "/8, at most " << c.Settings.MaxSteps << " steps, seed "
      << c.Seed;
}

class MakeRunCase : public ::testing::TestWithParam<TMakeRunCase> {};

// The run of a seed is the world's own run of that seed driven step by step, as the window
// drives it: the same counts and measures at every step, stopping at the same step.
TEST_P(MakeRunCase, IsTheWorldsRunOfThatSeed) {
  const auto& [settings, seed] = GetParam();
  std::vector<TStepRecord> steps;
  const TRunRecord run = MakeRun(settings, seed, [&](const TStepRecord& s) { steps.push_back(s); });

  THeadlessWindow window;
  window.AgentCount = std::to_string(settings.Agents);
  window.TenCentersChecked = settings.TenCenters;
  // The track bar's texts, as the window shows them.
  const char* shown[] = {"0", "12.5", "25", "37.5", "50", "62.5", "75", "87.5", "100"};
  window.Threshold = shown[settings.ThresholdEighths];
  TWorld world(window, 40, 40);  // seeded from the clock, then told the run's seed
  world.CreateCells();
  world.CreateAgents(world.ReadAgentCount());
  world.Step();
  world.NewRun(seed);
  ASSERT_EQ(run.Steps, static_cast<int>(steps.size()));
  for (const TStepRecord& expected : steps) {
    ASSERT_TRUE(window.Timer) << "the world stopped before step " << expected.Step;
    world.Step();
    ASSERT_EQ(world.StepCount(), expected.Step);
    ASSERT_EQ(world.SatisfiedCount(), expected.Satisfied) << "step " << expected.Step;
    ASSERT_EQ(world.UnsatisfiedCount(), expected.Unsatisfied) << "step " << expected.Step;
    ASSERT_EQ(world.LikeShare(), expected.LikeShare) << "step " << expected.Step;
    ASSERT_EQ(world.MeanCenterDistance(), expected.MeanCenterDistance) << "step " << expected.Step;
  }
  EXPECT_EQ(run.Stopped, !window.Timer);
  EXPECT_EQ(run.Seed, seed);
  if (!steps.empty()) {
    EXPECT_EQ(run.FirstLikeShare, steps.front().LikeShare);
    EXPECT_EQ(run.Last.Satisfied, steps.back().Satisfied);
    EXPECT_EQ(run.Last.LikeShare, steps.back().LikeShare);
  }
  if (!run.Stopped) {
    EXPECT_EQ(run.Steps, settings.MaxSteps);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MakeRunCase,
    ::testing::Values(TMakeRunCase{{800, true, 3, 3000}, 11},  // the window's defaults
                      TMakeRunCase{{800, false, 3, 3000}, 12},
                      TMakeRunCase{{1200, true, 4, 3000}, 13},
                      TMakeRunCase{{800, true, 8, 60}, 14},  // never stops: cut at the limit
                      TMakeRunCase{{0, true, 3, 10}, 15}));  // stops at its first step

TEST(MakeRun, StopsAtTheStepThatFindsNobodyUnsatisfied) {
  const TRunRecord run = MakeRun({800, true, 3, 3000}, 2026);
  ASSERT_TRUE(run.Stopped);
  EXPECT_EQ(run.Last.Unsatisfied, 0);
  EXPECT_EQ(run.Last.Satisfied, 800);
  EXPECT_EQ(run.Last.Step, run.Steps);
  EXPECT_GT(run.Last.LikeShare, run.FirstLikeShare) << "the world segregates";
}

// Run seeds depend on the sweep's seed, each setting and the run index, and on nothing else.
TEST(RunSeedOf, DiffersForEveryPartAndRepeats) {
  const TRunSettings base{800, true, 3, 3000};
  std::set<std::uint64_t> seeds;
  for (const std::uint64_t sweep : {0ULL, 1ULL}) {
    for (const int agents : {800, 801}) {
      for (const bool ten : {true, false}) {
        for (const int eighths : {3, 4}) {
          for (const int run : {0, 1}) {
            const TRunSettings s{agents, ten, eighths, 3000};
            const std::uint64_t seed = RunSeedOf(sweep, s, run);
            EXPECT_EQ(seed, RunSeedOf(sweep, s, run));
            EXPECT_LT(seed, std::uint64_t{1} << 53) << "a double holds every run seed exactly";
            seeds.insert(seed);
          }
        }
      }
    }
  }
  EXPECT_EQ(seeds.size(), 32u);
  EXPECT_EQ(RunSeedOf(1, base, 0), RunSeedOf(1, {800, true, 3, 50}, 0))
      << "the step limit is no part of a run's seed";
}

}  // namespace
}  // namespace segregation
