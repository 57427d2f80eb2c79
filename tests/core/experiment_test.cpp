// A run made without a window, as experiments make it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "experiment.h"
#include "world.h"
#include "world_fixture.h"

namespace segregation {
namespace {

struct TMakeRunCase {
  TRunSettings Settings;
  int MaxSteps;
  std::uint64_t Seed;
};

void PrintTo(const TMakeRunCase& c, std::ostream* os) {
  *os << c.Settings.Agents << " agents, "
      << (c.Settings.TenCenters ? "ten centres" : "middle centre") << ", threshold "
      << c.Settings.ThresholdEighths << "/8, at most " << c.MaxSteps << " steps, seed " << c.Seed;
}

class MakeRunCase : public ::testing::TestWithParam<TMakeRunCase> {};

// The run of a seed is the world's own run of that seed driven step by step, as the window
// drives it: the same counts and measures at every step, stopping at the same step.
TEST_P(MakeRunCase, IsTheWorldsRunOfThatSeed) {
  const auto& [unseeded, maxSteps, seed] = GetParam();
  TRunSettings settings = unseeded;
  settings.Seed = seed;
  std::vector<TStepRecord> steps;
  const TRunRecord run =
      MakeRun(settings, maxSteps, [&](const TStepRecord& s) { steps.push_back(s); });

  TWorld world(40, 40);  // seeded from the clock, then told the run's seed
  world.NewRun(unseeded);
  world.Step();
  world.NewRun(settings);
  ASSERT_EQ(run.Steps, static_cast<int>(steps.size()));
  for (const TStepRecord& expected : steps) {
    ASSERT_TRUE(world.Running()) << "the world stopped before step " << expected.Step;
    world.Step();
    ASSERT_EQ(world.StepCount(), expected.Step);
    ASSERT_EQ(world.SatisfiedCount(), expected.Satisfied) << "step " << expected.Step;
    ASSERT_EQ(world.UnsatisfiedCount(), expected.Unsatisfied) << "step " << expected.Step;
    ASSERT_EQ(world.LikeShare(), expected.LikeShare) << "step " << expected.Step;
    ASSERT_EQ(world.MeanCenterDistance(), expected.MeanCenterDistance) << "step " << expected.Step;
  }
  EXPECT_EQ(run.Stopped, !world.Running());
  EXPECT_EQ(run.Seed, seed);
  if (!steps.empty()) {
    EXPECT_EQ(run.FirstLikeShare, steps.front().LikeShare);
    EXPECT_EQ(run.Last.Satisfied, steps.back().Satisfied);
    EXPECT_EQ(run.Last.LikeShare, steps.back().LikeShare);
  }
  if (!run.Stopped) {
    EXPECT_EQ(run.Steps, maxSteps);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MakeRunCase,
    ::testing::Values(TMakeRunCase{test::SettingsOf(800, true, 3), 3000, 11},  // the defaults
                      TMakeRunCase{test::SettingsOf(800, false, 3), 3000, 12},
                      TMakeRunCase{test::SettingsOf(1200, true, 4), 3000, 13},
                      TMakeRunCase{test::SettingsOf(800, true, 8), 60, 14},  // cut at the limit
                      TMakeRunCase{test::SettingsOf(0, true, 3), 10, 15}));  // stops at once

TEST(MakeRun, StopsAtTheStepThatFindsNobodyUnsatisfied) {
  TRunSettings settings;
  settings.Seed = 2026;
  const TRunRecord run = MakeRun(settings, 3000);
  ASSERT_TRUE(run.Stopped);
  EXPECT_EQ(run.Last.Unsatisfied, 0);
  EXPECT_EQ(run.Last.Satisfied, 800);
  EXPECT_EQ(run.Last.Step, run.Steps);
  EXPECT_GT(run.Last.LikeShare, run.FirstLikeShare) << "the world segregates";
}

// Run seeds depend on the sweep's seed, each setting and the run index, and on nothing else.
TEST(RunSeedOf, DiffersForEveryPartAndRepeats) {
  const TRunSettings base = test::SettingsOf(800, true, 3);
  std::set<std::uint64_t> seeds;
  for (const std::uint64_t sweep : {0ULL, 1ULL}) {
    for (const int agents : {800, 801}) {
      for (const bool ten : {true, false}) {
        for (const int eighths : {3, 4}) {
          for (const int run : {0, 1}) {
            const TRunSettings s = test::SettingsOf(agents, ten, eighths);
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
  TRunSettings seeded = base;
  seeded.Seed = 99;
  EXPECT_EQ(RunSeedOf(1, base, 0), RunSeedOf(1, seeded, 0))
      << "a seed given in the settings is no part of a run's seed";
}

}  // namespace
}  // namespace segregation
