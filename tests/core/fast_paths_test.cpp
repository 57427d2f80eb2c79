// The census and the searches for a cell to jump to read the grid from bit rows rather than
// cell by cell: they must give what the rules give on every grid size, wide grids that go without
// the bit rows included, and they must see changes made to the cells between phases.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

using test::TCaseWorld;
using test::TGridCase;

class FastPaths : public ::testing::TestWithParam<TGridCase> {};

// Between steps, a census gives each occupied cell the counts of counting its eight neighbours
// one by one, and its agent the satisfaction that follows from them; moves keep the bookkeeping
// sound.
TEST_P(FastPaths, CensusAgreesWithCountingNeighboursOneByOne) {
  const TGridCase& c = GetParam();
  TCaseWorld w(c, 5, c.Eighths);
  TWorld& world = w.World;
  const double threshold = 12.5 * c.Eighths;
  int occupied = 0;
  for (int step = 0; step < 60; ++step) {
    world.Step();
    ASSERT_TRUE(test::OccupancyIsSound(world)) << "step " << step;
    world.UpdateSatisfaction();
    for (const TAgent& agent : world.Agents()) {
      const TCell& cell = world.Cell(agent.Column, agent.Row);
      const int same = cell.SameCount;
      const int other = cell.OtherCount;
      const int neighbours = same + other;
      const double share = neighbours > 0 ? static_cast<double>(same) / neighbours * 100.0 : 0.0;
      ASSERT_EQ(agent.Satisfied, share > threshold);
      world.CountNeighbours(agent.Column, agent.Row);
      ASSERT_EQ(same, cell.SameCount) << "(" << agent.Column << ", " << agent.Row << ")";
      ASSERT_EQ(other, cell.OtherCount) << "(" << agent.Column << ", " << agent.Row << ")";
      ++occupied;
    }
  }
  EXPECT_EQ(occupied, 60 * c.Agents);
}

// The census inside a step sees the moves of that step's relocation: right after Step(), with
// nothing called in between, every occupied cell holds the counts of its neighbours as they stand.
// At threshold 100 nobody is satisfied, so no drift moves anyone after the census.
TEST_P(FastPaths, TheStepsCensusSeesTheStepsMoves) {
  const TGridCase& c = GetParam();
  TCaseWorld w(c, 9, 8);
  TWorld& world = w.World;
  for (int step = 0; step < 30; ++step) {
    world.Step();
    for (int row = 0; row < c.Rows; ++row) {
      for (int column = 0; column < c.Columns; ++column) {
        const TCell& cell = world.Cell(column, row);
        if (!cell.Occupied) {
          continue;
        }
        int same = 0;
        int other = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const TCell& neighbour =
                world.Cell((column + dx + c.Columns) % c.Columns, (row + dy + c.Rows) % c.Rows);
            if ((dx != 0 || dy != 0) && neighbour.Occupied) {
              (neighbour.State == cell.State ? same : other) += 1;
            }
          }
        }
        ASSERT_EQ(cell.SameCount, same) << "(" << column << ", " << row << ") after step " << step;
        ASSERT_EQ(cell.OtherCount, other)
            << "(" << column << ", " << row << ") after step " << step;
      }
    }
  }
}

// Every drift, through bit rows or cell by cell, lands within reach on a cell strictly nearer a
// centre than the one the agent left, and only satisfied agents drift.
TEST_P(FastPaths, EveryDriftLandsStrictlyNearer) {
  const TGridCase& c = GetParam();
  TCaseWorld w(c, 11, c.Eighths);
  TWorld& world = w.World;
  int drifts = 0;
  for (int step = 0; step < 60; ++step) {
    world.RelocateUnsatisfied();
    world.UpdateSatisfaction();
    const std::vector<TAgent> before = world.Agents();
    world.DriftTowardCenters();
    for (std::size_t i = 0; i < before.size(); ++i) {
      const TAgent& was = before[i];
      const TAgent& is = world.Agents()[i];
      if (is.Column == was.Column && is.Row == was.Row) {
        continue;
      }
      ++drifts;
      ASSERT_TRUE(was.Satisfied) << "agent " << i;
      ASSERT_LT(world.Cell(is.Column, is.Row).CenterDistance,
                world.Cell(was.Column, was.Row).CenterDistance)
          << "agent " << i << " from (" << was.Column << ", " << was.Row << ") to (" << is.Column
          << ", " << is.Row << ")";
      ASSERT_EQ((was.Column + is.StepX + c.Columns) % c.Columns, is.Column);
      ASSERT_EQ((was.Row + is.StepY + c.Rows) % c.Rows, is.Row);
    }
  }
  // A full grid has no free cell to drift to; every other run sees drifts.
  EXPECT_EQ(drifts > 0, c.Agents < c.Columns * c.Rows);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, FastPaths,
    ::testing::Values(TGridCase{40, 40, 800, true, 3}, TGridCase{40, 40, 1600, true, 3},
                      TGridCase{40, 40, 300, false, 5}, TGridCase{40, 40, 1200, true, 6},
                      TGridCase{10, 10, 50, true, 3},    // the smallest grid
                      TGridCase{12, 31, 200, false, 4},  // narrower than a jump's reach
                      TGridCase{62, 20, 600, true, 3},   // the widest grid with bit rows
                      TGridCase{63, 20, 600, true, 3},   // too wide: cell by cell
                      TGridCase{90, 11, 500, false, 2},
                      // distances from the middle centre too spread out for the nearer-cell
                      // levels: bit rows, with drifts judged cell by cell
                      TGridCase{20, 250, 1000, false, 3}));

// The fast phases against the plain ones, which visit the cells one by one: two worlds with the
// same seed make the same run, draw for draw, cell for cell, through a change of threshold and a
// new run.
::testing::AssertionResult SameWorld(const TWorld& fast, const TWorld& plain) {
  for (std::size_t i = 0; i < fast.Agents().size(); ++i) {
    const TAgent& a = fast.Agents()[i];
    const TAgent& b = plain.Agents()[i];
    if (a.Column != b.Column || a.Row != b.Row || a.Kind != b.Kind || a.Satisfied != b.Satisfied ||
        a.StepX != b.StepX || a.StepY != b.StepY) {
      return ::testing::AssertionFailure() << "agent " << i << " differs";
    }
  }
  for (int row = 0; row < fast.GridRows(); ++row) {
    for (int column = 0; column < fast.GridColumns(); ++column) {
      const TCell& a = fast.Cell(column, row);
      const TCell& b = plain.Cell(column, row);
      if (a.Occupied != b.Occupied || a.State != b.State || a.AgentIndex != b.AgentIndex ||
          a.SameCount != b.SameCount || a.OtherCount != b.OtherCount) {
        return ::testing::AssertionFailure() << "cell (" << column << ", " << row << ") differs";
      }
    }
  }
  if (fast.SatisfiedCount() != plain.SatisfiedCount() ||
      fast.UnsatisfiedCount() != plain.UnsatisfiedCount() ||
      fast.LikeShare() != plain.LikeShare() ||
      fast.MeanCenterDistance() != plain.MeanCenterDistance()) {
    return ::testing::AssertionFailure() << "counts or measures differ";
  }
  return ::testing::AssertionSuccess();
}

TEST_P(FastPaths, StepsAsThePlainPhasesDo) {
  const TGridCase& c = GetParam();
  const TRunSettings settings = test::SettingsOf(c.Agents, c.TenCenters, c.Eighths);
  TWorld fast(c.Columns, c.Rows, TRandomSource::Seeded(17));
  TWorld plain(c.Columns, c.Rows, TRandomSource::Seeded(17));
  plain.UsePlainRules();
  for (TWorld* world : {&fast, &plain}) {
    world->NewRun(settings);
    world->TrackChanges(true);
  }
  for (int run = 0; run < 2; ++run) {
    for (int step = 0; step < 150; ++step) {
      if (step == 100) {  // the threshold moves one eighth
        fast.SetThresholdEighths(4);
        plain.SetThresholdEighths(4);
      }
      if (step == 50) {  // an agent's flag written from outside, which the census puts right
        for (TWorld* world : {&fast, &plain}) {
          if (!world->Agents().empty()) {
            test::Edit(*world).Agent(0).Satisfied = !world->Agents()[0].Satisfied;
          }
        }
      }
      const TStepRecord fastRecord = fast.Step();
      const TStepRecord plainRecord = plain.Step();
      ASSERT_TRUE(SameWorld(fast, plain)) << "run " << run << ", step " << step;
      ASSERT_EQ(fast.Running(), plain.Running());
      ASSERT_EQ(fastRecord.Satisfied, plainRecord.Satisfied);
      ASSERT_EQ(fastRecord.MeanCenterDistance, plainRecord.MeanCenterDistance);
      std::vector<int> fastChanges;
      std::vector<int> plainChanges;
      fast.ForEachChangedCell(
          [&](int column, int row) { fastChanges.push_back(column + 1000 * row); });
      plain.ForEachChangedCell(
          [&](int column, int row) { plainChanges.push_back(column + 1000 * row); });
      ASSERT_EQ(fastChanges, plainChanges);
      fast.ClearChanges();
      plain.ClearChanges();
    }
    fast.NewRun(settings);
    plain.NewRun(settings);
  }
}

// A satisfied agent at (25, 22), 54 pixels from the middle centre, with every nearer cell within
// its reach taken: it cannot drift, however often it tries.
struct TBoxedIn : test::TWorldFixture {
  TBoxedIn() {
    Settings.TenCenters = false;
    StartEmpty();
    Mover = PutAgent(25, 22, 0, true);
    for (int dy = -TWorld::MaxStep; dy <= TWorld::MaxStep; ++dy) {
      for (int dx = -TWorld::MaxStep; dx <= TWorld::MaxStep; ++dx) {
        if (World.Cell(25 + dx, 22 + dy).CenterDistance < 54) {
          PutAgent(25 + dx, 22 + dy, 1, false);
        }
      }
    }
  }
  const TAgent& Agent() { return World.Agents()[static_cast<std::size_t>(Mover)]; }

  int Mover = 0;
};

TEST(FastPaths, ADriftBlockedUntilACellIsFreedFromOutside) {
  TBoxedIn f;
  for (int i = 0; i < 200; ++i) {
    f.World.DriftTowardCenters();
    ASSERT_EQ(f.Agent().Column, 25);
    ASSERT_EQ(f.Agent().Row, 22);
    ASSERT_TRUE(f.Agent().StepX >= -10 && f.Agent().StepX <= 10 && f.Agent().StepY >= -10 &&
                f.Agent().StepY <= 10);
  }
  // The agent on (24, 21), 41 pixels out, leaves without the world's help.
  {
    auto edit = test::Edit(f.World);
    edit.Cell(24, 21).Occupied = false;
    edit.Agent(f.World.Cell(24, 21).AgentIndex).Row = 0;
  }
  for (int i = 0; i < 5000 && f.Agent().Column == 25; ++i) {
    f.World.DriftTowardCenters();
  }
  EXPECT_EQ(f.Agent().Column, 24);
  EXPECT_EQ(f.Agent().Row, 21);
  EXPECT_TRUE(f.World.Cell(24, 21).Occupied);
  EXPECT_FALSE(f.World.Cell(25, 22).Occupied);
}

TEST(FastPaths, TheCensusSeesKindsChangedFromOutside) {
  test::TWorldFixture f;
  f.StartEmpty();
  f.PutAgent(10, 10, 0);
  const int neighbour = f.PutAgent(11, 11, 0);
  f.World.UpdateSatisfaction();
  EXPECT_EQ(f.World.Cell(10, 10).SameCount, 1);
  {
    auto edit = test::Edit(f.World);
    edit.Cell(11, 11).State = 1;
    edit.Agent(neighbour).Kind = 1;
  }
  f.World.UpdateSatisfaction();
  EXPECT_EQ(f.World.Cell(10, 10).SameCount, 0);
  EXPECT_EQ(f.World.Cell(10, 10).OtherCount, 1);
  // A kind other than 0 and 1 is a kind of its own.
  test::Edit(f.World).Cell(11, 11).State = 7;
  f.PutAgent(9, 9, 7);
  f.World.UpdateSatisfaction();
  EXPECT_EQ(f.World.Cell(10, 10).SameCount, 0);
  EXPECT_EQ(f.World.Cell(10, 10).OtherCount, 2);
  EXPECT_EQ(f.World.Cell(9, 9).SameCount, 0) << "(11, 11) is two cells away";
  EXPECT_EQ(f.World.Cell(11, 11).OtherCount, 1);
}

// An agent's kind written by hand alone, its cell left as it was: the relocation records the
// agent again with its kind, a kind of its own, and the census counts it as the other kind.
TEST(FastPaths, AKindWrittenToAnAgentAloneCountsOnceItIsRecorded) {
  test::TWorldFixture f;
  f.StartEmpty();
  f.PutAgent(10, 10, 0, true);
  const int neighbour = f.PutAgent(11, 11, 0, true);
  test::Edit(f.World).Agent(neighbour).Kind = 7;
  f.World.RelocateUnsatisfied();  // both satisfied: they stay and record themselves
  f.World.UpdateSatisfaction();
  EXPECT_EQ(f.World.Cell(11, 11).State, 7);
  EXPECT_EQ(f.World.Cell(10, 10).SameCount, 0);
  EXPECT_EQ(f.World.Cell(10, 10).OtherCount, 1);
  EXPECT_EQ(f.World.Cell(11, 11).OtherCount, 1);
}

// On a full grid no cell is free: every unsatisfied agent stays, and its last step is still a
// step of the full range.
TEST(FastPaths, OnAFullGridUnsatisfiedAgentsStay) {
  test::TWorldFixture f;
  f.Settings.Agents = 1600;
  f.Start();
  const std::vector<TAgent> before = f.World.Agents();
  std::vector<int> stepXSeen(21, 0);
  for (int step = 0; step < 20; ++step) {
    f.World.Step();
    for (const TAgent& a : f.World.Agents()) {
      ASSERT_GE(a.StepX, -10);
      ASSERT_LE(a.StepX, 10);
      ++stepXSeen[static_cast<std::size_t>(a.StepX + 10)];
    }
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    ASSERT_EQ(f.World.Agents()[i].Column, before[i].Column);
    ASSERT_EQ(f.World.Agents()[i].Row, before[i].Row);
  }
  EXPECT_GT(f.World.UnsatisfiedCount(), 0);
  for (const int seen : stepXSeen) {
    EXPECT_GT(seen, 0);
  }
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
}

}  // namespace
}  // namespace segregation
