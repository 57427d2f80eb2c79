// The fast world against the rules as they read (TReferenceRules): the same seed and settings give
// the same run, step for step, in everything the rules decide: agents, cells, counts, records,
// whether the run goes on, and the random source's draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "reference_rules.h"
#include "world.h"
#include "world_fixture.h"

namespace segregation {
namespace {

bool SameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

::testing::AssertionResult SameRecord(const TStepRecord& a, const TStepRecord& b) {
  if (a.Step != b.Step || a.Satisfied != b.Satisfied || a.Unsatisfied != b.Unsatisfied ||
      !SameDouble(a.LikeShare, b.LikeShare) ||
      !SameDouble(a.MeanCenterDistance, b.MeanCenterDistance) ||
      a.ThresholdEighths != b.ThresholdEighths) {
    return ::testing::AssertionFailure()
           << "record " << a.Step << ": " << a.Satisfied << " / " << a.Unsatisfied << " "
           << a.LikeShare << " " << a.MeanCenterDistance << " " << a.ThresholdEighths
           << "; the rules give " << b.Step << ": " << b.Satisfied << " / " << b.Unsatisfied << " "
           << b.LikeShare << " " << b.MeanCenterDistance << " " << b.ThresholdEighths;
  }
  return ::testing::AssertionSuccess();
}

// Everything the rules decide, as the world has it and as the rules have it.
::testing::AssertionResult SameWorld(TWorld& world, TReferenceRules& rules) {
  if (world.Running() != rules.Running() || world.StoppedByItself() != rules.StoppedByItself() ||
      world.StepCount() != rules.StepCount() || world.RunSeed() != rules.Settings().Seed ||
      world.Settings().Seed != rules.Settings().Seed ||
      world.ThresholdEighths() != rules.ThresholdEighths()) {
    return ::testing::AssertionFailure() << "the run's state differs";
  }
  if (world.Agents().size() != rules.Agents().size()) {
    return ::testing::AssertionFailure()
           << world.Agents().size() << " agents, the rules have " << rules.Agents().size();
  }
  for (std::size_t i = 0; i < rules.Agents().size(); ++i) {
    const TAgent& a = world.Agents()[i];
    const TAgent& b = rules.Agents()[i];
    if (a.Column != b.Column || a.Row != b.Row || a.Kind != b.Kind || a.StepX != b.StepX ||
        a.StepY != b.StepY || a.Satisfied != b.Satisfied) {
      return ::testing::AssertionFailure()
             << "agent " << i << " at (" << a.Column << ", " << a.Row << ") kind " << a.Kind
             << " step (" << a.StepX << ", " << a.StepY << ") satisfied " << a.Satisfied
             << "; the rules give (" << b.Column << ", " << b.Row << ") kind " << b.Kind
             << " step (" << b.StepX << ", " << b.StepY << ") satisfied " << b.Satisfied;
    }
  }
  for (int row = 0; row < rules.Grid().Rows(); ++row) {
    for (int column = 0; column < rules.Grid().Columns(); ++column) {
      const TCell& a = world.Cell(column, row);
      const TCell& b = rules.Cell(column, row);
      if (a.Occupied != b.Occupied || a.IsCenter != b.IsCenter ||
          a.CenterDistance != b.CenterDistance || a.CellsToCenter != b.CellsToCenter ||
          (b.Occupied && (a.State != b.State || a.AgentIndex != b.AgentIndex ||
                          a.SameCount != b.SameCount || a.OtherCount != b.OtherCount))) {
        return ::testing::AssertionFailure()
               << "cell (" << column << ", " << row << ") differs from the rules";
      }
    }
  }
  if (world.SatisfiedCount() != rules.SatisfiedCount() ||
      world.UnsatisfiedCount() != rules.UnsatisfiedCount()) {
    return ::testing::AssertionFailure()
           << "counts " << world.SatisfiedCount() << " / " << world.UnsatisfiedCount()
           << ", the rules give " << rules.SatisfiedCount() << " / " << rules.UnsatisfiedCount();
  }
  TRandomSource mine = world.Random();
  TRandomSource theirs = rules.Random();
  for (int i = 0; i < 3; ++i) {
    if (mine.Real() != theirs.Real()) {
      return ::testing::AssertionFailure() << "the random source has given other draws";
    }
  }
  return SameRecord(world.Record(), rules.Record());
}

struct TRunCase {
  int Columns, Rows;
  int Agents;
  bool TenCenters;
  int Eighths;
  int Seeds;  // seeds 1 .. Seeds, each run for up to Steps steps
  int Steps;
};

void PrintTo(const TRunCase& c, std::ostream* os) {
  *os << c.Columns << " x " << c.Rows << ", " << c.Agents << " agents, "
      << (c.TenCenters ? "ten centres" : "middle centre") << ", threshold " << c.Eighths << "/8";
}

class FollowsTheRules : public ::testing::TestWithParam<TRunCase> {};

// From the setup on, every step of runs of many seeds, to their stop and a few steps past it.
TEST_P(FollowsTheRules, RunForRun) {
  const TRunCase& c = GetParam();
  for (int seed = 1; seed <= c.Seeds; ++seed) {
    const auto source = TRandomSource::Seeded(static_cast<std::uint64_t>(seed) * 7919);
    TWorld world(c.Columns, c.Rows, source);
    TReferenceRules rules(c.Columns, c.Rows, source);
    const TRunSettings settings = test::SettingsOf(c.Agents, c.TenCenters, c.Eighths);
    world.NewRun(settings);
    rules.NewRun(settings);
    ASSERT_TRUE(SameWorld(world, rules)) << "seed " << seed << ", after the setup";
    int afterStop = 0;
    for (int step = 1; step <= c.Steps && afterStop < 3; ++step) {
      const TStepRecord worldRecord = world.Step();
      const TStepRecord rulesRecord = rules.Step();
      ASSERT_TRUE(SameRecord(worldRecord, rulesRecord)) << "seed " << seed << ", step " << step;
      ASSERT_TRUE(SameWorld(world, rules)) << "seed " << seed << ", step " << step;
      afterStop += world.StoppedByItself() ? 1 : 0;
    }
  }
}

std::vector<TRunCase> RunCases() {
  std::vector<TRunCase> cases;
  for (const bool tenCenters : {true, false}) {
    for (const int eighths : {0, 3, 5, 8}) {
      for (const int agents : {0, 1, 800, 1600}) {
        cases.push_back({40, 40, agents, tenCenters, eighths, agents >= 800 ? 6 : 20, 80});
      }
    }
  }
  // Other grids: each of the world's ways through them (bit rows, cell by cell on grids too wide
  // for them, distances too spread out for its nearer-cell levels) follows the same rules.
  cases.push_back({40, 40, 1500, true, 4, 4, 120});   // crowded: nothing free within reach
  cases.push_back({40, 40, 300, false, 6, 4, 120});   // sparse, hard to satisfy
  cases.push_back({10, 10, 60, true, 3, 6, 120});     // reach wraps all the way round
  cases.push_back({12, 31, 200, false, 2, 4, 120});   // narrower than a jump's reach
  cases.push_back({62, 20, 700, true, 5, 3, 120});    // the widest grid with bit rows
  cases.push_back({63, 20, 700, true, 3, 3, 120});    // too wide for them: cell by cell
  cases.push_back({20, 250, 1000, false, 3, 2, 60});  // too many distances for the levels
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, FollowsTheRules, ::testing::ValuesIn(RunCases()));

// Changes between steps: the threshold moved during a run counts from the next census, a pause
// and a resume change nothing of the run, and a new run with the same settings starts afresh.
TEST(FollowsTheRules, ThroughThresholdMovesPausesAndNewRuns) {
  const auto source = TRandomSource::Seeded(4242);
  TWorld world(40, 40, source);
  TReferenceRules rules(40, 40, source);
  const TRunSettings settings = test::SettingsOf(900, false, 5);
  for (int run = 0; run < 3; ++run) {
    world.NewRun(settings);
    rules.NewRun(settings);
    for (int step = 1; step <= 90; ++step) {
      if (step % 30 == 0) {
        world.SetThresholdEighths((step / 30 + run) % 9);
        rules.SetThresholdEighths((step / 30 + run) % 9);
        world.PauseOrResume();
        rules.PauseOrResume();
      }
      world.Step();
      rules.Step();
      ASSERT_TRUE(SameWorld(world, rules)) << "run " << run << ", step " << step;
    }
  }
}

// The phases one at a time, in an order no step takes, follow the rules too.
TEST(FollowsTheRules, PhaseByPhase) {
  const auto source = TRandomSource::Seeded(99);
  TWorld world(40, 40, source);
  TReferenceRules rules(40, 40, source);
  world.NewRun(test::SettingsOf(1000, true, 3));
  rules.NewRun(test::SettingsOf(1000, true, 3));
  for (int round = 0; round < 20; ++round) {
    world.UpdateSatisfaction();
    rules.UpdateSatisfaction();
    ASSERT_TRUE(SameWorld(world, rules)) << "round " << round << ", census";
    world.DriftTowardCenters();
    rules.DriftTowardCenters();
    ASSERT_TRUE(SameWorld(world, rules)) << "round " << round << ", drift";
    world.DriftTowardCenters();
    rules.DriftTowardCenters();
    ASSERT_TRUE(SameWorld(world, rules)) << "round " << round << ", second drift";
    world.RelocateUnsatisfied();
    rules.RelocateUnsatisfied();
    ASSERT_TRUE(SameWorld(world, rules)) << "round " << round << ", relocation";
    if (round == 10) {
      world.PlaceAgents();
      rules.PlaceAgents();
      ASSERT_TRUE(SameWorld(world, rules)) << "placed again";
    }
  }
}

// A setup the rules refuse changes nothing, in the world as in the rules: the run goes on as in
// the rules that were never asked for it.
TEST(FollowsTheRules, ARefusedSetupChangesNothing) {
  const auto source = TRandomSource::Seeded(5);
  TWorld world(40, 40, source);
  TReferenceRules rules(40, 40, source);
  TReferenceRules unasked(40, 40, source);
  for (TReferenceRules* r : {&rules, &unasked}) {
    r->NewRun(test::SettingsOf(800, true, 3));
    r->Step();
  }
  world.NewRun(test::SettingsOf(800, true, 3));
  world.Step();
  for (const TRunSettings& refused :
       {test::SettingsOf(1601, false, 3), test::SettingsOf(-1, false, 3),
        test::SettingsOf(10, false, 9)}) {
    EXPECT_THROW(world.NewRun(refused), TSettingsError);
    EXPECT_THROW(rules.NewRun(refused), TSettingsError);
  }
  TRunSettings seeded = test::SettingsOf(10, false, 3);
  seeded.Seed = MaxSeed + 1;
  EXPECT_THROW(world.NewRun(seeded), TSettingsError);
  EXPECT_THROW(rules.NewRun(seeded), TSettingsError);
  for (int step = 0; step < 20; ++step) {
    world.Step();
    rules.Step();
    unasked.Step();
    ASSERT_TRUE(SameWorld(world, unasked)) << "step " << step;
    ASSERT_TRUE(SameWorld(world, rules)) << "step " << step;
  }
}

}  // namespace
}  // namespace segregation
