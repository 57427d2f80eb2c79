// Run seeds: a seed gives one run, whichever world makes it and whatever that world did before.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "number_text.h"
#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

// What a run shows step by step: the counts, the measures and where every agent stands.
struct TStepTrace {
  int Satisfied, Unsatisfied;
  double LikeShare, MeanCenterDistance;
  std::vector<int> Cells;
  bool TimerOn;
  friend bool operator==(const TStepTrace&, const TStepTrace&) = default;
};

std::vector<TStepTrace> Trace(TWorld& world, THeadlessWindow& window, int steps) {
  std::vector<TStepTrace> trace;
  for (int step = 0; step < steps && window.Timer; ++step) {
    world.Step();
    TStepTrace t{world.SatisfiedCount(), world.UnsatisfiedCount(), world.LikeShare(),
                 world.MeanCenterDistance(), {}, window.Timer};
    for (const TAgent& agent : world.Agents()) {
      t.Cells.push_back(agent.Row * world.GridColumns() + agent.Column);
    }
    trace.push_back(std::move(t));
  }
  return trace;
}

struct TSeedCase {
  bool TenCenters;
  std::uint64_t Seed;
};

void PrintTo(const TSeedCase& c, std::ostream* os) {
  *os << (c.TenCenters ? "ten centres" : "middle centre") << ", seed " << c.Seed;
}

class RunSeed : public ::testing::TestWithParam<TSeedCase> {};

// The run of seed s: a fresh world seeded with s (as the experiments runner makes it), a world
// from the clock told s after a run of its own (as the window repeats a run), and a seeded world
// told s at its third run.
TEST_P(RunSeed, GivesTheSameRunWhereverItIsMade) {
  const auto [ten, seed] = GetParam();
  THeadlessWindow freshWindow;
  freshWindow.TenCentersChecked = ten;
  TWorld fresh(freshWindow, 40, 40, TRandomSource::Seeded(seed));
  fresh.CreateCells();
  fresh.CreateAgents(fresh.ReadAgentCount());
  EXPECT_EQ(fresh.RunSeed(), seed);
  const auto expected = Trace(fresh, freshWindow, 150);
  ASSERT_FALSE(expected.empty());

  THeadlessWindow clockWindow;
  clockWindow.TenCentersChecked = ten;
  TWorld clock(clockWindow, 40, 40);
  clock.CreateCells();
  clockWindow.AgentCount = "333";
  clock.CreateAgents(clock.ReadAgentCount());
  Trace(clock, clockWindow, 20);
  clockWindow.AgentCount = "800";
  clock.NewRun(seed);
  EXPECT_EQ(clock.RunSeed(), seed);
  EXPECT_EQ(Trace(clock, clockWindow, 150), expected) << "a clock world told the seed";

  THeadlessWindow seededWindow;
  seededWindow.TenCentersChecked = ten;
  TWorld seeded(seededWindow, 40, 40, TRandomSource::Seeded(seed + 12345));
  seeded.CreateCells();
  seeded.CreateAgents(seeded.ReadAgentCount());
  Trace(seeded, seededWindow, 50);
  seeded.NewRun();
  seeded.NewRun(seed);
  EXPECT_EQ(Trace(seeded, seededWindow, 150), expected) << "a seeded world's third run";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RunSeed,
                         ::testing::Values(TSeedCase{true, 1}, TSeedCase{true, 2026},
                                           TSeedCase{false, 7},
                                           TSeedCase{true, 0xFFFFFFFFFFFFFFFFULL}));

// A run whose seed came from the clock is kept: its seed, told to a new world, gives it again.
TEST(RunSeedOfAClockRun, RepeatsTheRun) {
  THeadlessWindow window;
  TWorld world(window, 40, 40);
  world.CreateCells();
  world.CreateAgents(world.ReadAgentCount());
  const std::uint64_t seed = world.RunSeed();
  const auto first = Trace(world, window, 100);

  THeadlessWindow againWindow;
  TWorld again(againWindow, 40, 40, TRandomSource::Seeded(seed));
  again.CreateCells();
  again.CreateAgents(again.ReadAgentCount());
  EXPECT_EQ(Trace(again, againWindow, 100), first);

  world.NewRun();
  EXPECT_NE(world.RunSeed(), seed) << "each new run takes a fresh seed from the clock";
}

// A seeded world's runs follow each other; a refused new run does not use up the seed it was
// given, nor does a seed given once stick to later runs.
TEST(RunSeedOfASeededWorld, RunsFollowOneAnother) {
  test::TWorldFixture f(40);
  f.Start();
  EXPECT_EQ(f.World.RunSeed(), 40u);
  f.World.NewRun();
  const std::uint64_t second = f.World.RunSeed();
  EXPECT_NE(second, 40u);
  f.Window.AgentCount = "abc";
  EXPECT_THROW(f.World.NewRun(5), TConversionError);
  EXPECT_EQ(f.World.RunSeed(), second);
  f.Window.AgentCount = "800";
  f.World.NewRun();
  EXPECT_NE(f.World.RunSeed(), 5u) << "the refused run's seed was kept for a later one";
  f.World.NewRun(5);
  EXPECT_EQ(f.World.RunSeed(), 5u);
  f.World.NewRun();
  EXPECT_NE(f.World.RunSeed(), 5u);
}

}  // namespace
}  // namespace segregation
