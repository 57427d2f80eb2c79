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

std::vector<TStepTrace> Trace(TWorld& world, int steps) {
  std::vector<TStepTrace> trace;
  for (int step = 0; step < steps && world.Running(); ++step) {
    world.Step();
    TStepTrace t{world.SatisfiedCount(),
                 world.UnsatisfiedCount(),
                 world.LikeShare(),
                 world.MeanCenterDistance(),
                 {},
                 world.Running()};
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
  TRunSettings settings = test::SettingsOf(800, ten);
  TWorld fresh(40, 40, TRandomSource::Seeded(seed));
  fresh.NewRun(settings);
  EXPECT_EQ(fresh.RunSeed(), seed);
  const auto expected = Trace(fresh, 150);
  ASSERT_FALSE(expected.empty());

  TWorld clock(40, 40);
  clock.NewRun(test::SettingsOf(333, ten));
  Trace(clock, 20);
  TRunSettings told = settings;
  told.Seed = seed;
  clock.NewRun(told);
  EXPECT_EQ(clock.RunSeed(), seed);
  EXPECT_EQ(clock.Settings().Seed, seed);
  EXPECT_EQ(Trace(clock, 150), expected) << "a clock world told the seed";

  TWorld seeded(40, 40, TRandomSource::Seeded(seed + 12345));
  seeded.NewRun(settings);
  Trace(seeded, 50);
  seeded.NewRun(settings);
  seeded.NewRun(told);
  EXPECT_EQ(Trace(seeded, 150), expected) << "a seeded world's third run";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RunSeed,
                         ::testing::Values(TSeedCase{true, 1}, TSeedCase{true, 2026},
                                           TSeedCase{false, 7}, TSeedCase{true, MaxSeed}));

// A run whose seed came from the clock is kept: its seed, told to a new world, gives it again.
// Clock seeds have the 53 bits every seed has.
TEST(RunSeedOfAClockRun, RepeatsTheRun) {
  TWorld world(40, 40);
  world.NewRun({});
  const std::uint64_t seed = world.RunSeed();
  EXPECT_LE(seed, MaxSeed);
  const auto first = Trace(world, 100);

  TWorld again(40, 40, TRandomSource::Seeded(seed));
  again.NewRun({});
  EXPECT_EQ(Trace(again, 100), first);

  world.NewRun({});
  EXPECT_NE(world.RunSeed(), seed) << "each new run takes a fresh seed from the clock";
  EXPECT_LE(world.RunSeed(), MaxSeed);
}

// A seeded world's runs follow each other two seeds apart (s, s + 2, ...), each run taking its
// seed for the centres and the next for the placement, so that no two runs share a stream; a
// refused new run does not use up the seed it was given, nor does a seed given once stick to
// later runs.
TEST(RunSeedOfASeededWorld, RunsFollowOneAnother) {
  test::TWorldFixture f(40);
  f.Start();
  EXPECT_EQ(f.World.RunSeed(), 40u);
  f.World.NewRun(f.Settings);
  EXPECT_EQ(f.World.RunSeed(), 42u);
  f.World.NewRun(f.Settings);
  EXPECT_EQ(f.World.RunSeed(), 44u);
  const std::uint64_t third = f.World.RunSeed();
  TRunSettings refused = test::SettingsOf(1601);
  refused.Seed = 5;
  EXPECT_THROW(f.World.NewRun(refused), TSettingsError);
  EXPECT_EQ(f.World.RunSeed(), third);
  f.World.NewRun(f.Settings);
  EXPECT_EQ(f.World.RunSeed(), 46u) << "the refused run's seed was kept for a later one";
  TRunSettings told = f.Settings;
  told.Seed = 5;
  f.World.NewRun(told);
  EXPECT_EQ(f.World.RunSeed(), 5u);
  f.World.NewRun(f.Settings);
  EXPECT_EQ(f.World.RunSeed(), 7u) << "the runs go on from the seed told";
}

// The placement of a run draws from the seed after the run's own: a run told the placement seed
// of another lays out its centres from it, and is another run.
TEST(RunSeedOfASeededWorld, TheCentresAndThePlacementDrawFromSeedsOfTheirOwn) {
  TWorld world(40, 40, TRandomSource::Seeded(100));
  world.NewRun({});
  const std::vector<TAgent> placed = world.Agents();
  TWorld next(40, 40, TRandomSource::Seeded(101));
  next.NewRun({});
  bool samePlaces = true;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    samePlaces = samePlaces && placed[i].Column == next.Agents()[i].Column &&
                 placed[i].Row == next.Agents()[i].Row;
  }
  EXPECT_FALSE(samePlaces);
}

}  // namespace
}  // namespace segregation
