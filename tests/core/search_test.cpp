// The searches for a cell to jump to: how many tries they make and which draws they take, and what
// they remember from one phase to the next. Over long runs, reference_rules_test.cpp holds them
// to the rules as they read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

constexpr int Reach = TWorld::MaxStep;

// A world of any size with its cells and centres and no population.
struct TBareWorld {
  TBareWorld(int columns, int rows, bool tenCenters, std::uint64_t seed = 1)
      : World(columns, rows, TRandomSource::Seeded(seed)) {
    World.NewRun(test::SettingsOf(0, tenCenters));
  }

  int Put(int column, int row, int kind, bool satisfied) {
    return test::PutAgent(World, column, row, kind, satisfied);
  }
  const TAgent& Agent(int index) const { return World.Agents()[static_cast<std::size_t>(index)]; }
  int Wrap(int value, int size) const { return (value % size + size) % size; }

  TWorld World;
};

// The shortest offset from a to b around a ring of the given size.
int RingOffset(int a, int b, int size) {
  const int d = std::abs(a - b) % size;
  return std::min(d, size - d);
}

bool WithinReach(const TWorld& world, int fromColumn, int fromRow, int column, int row) {
  return RingOffset(fromColumn, column, world.GridColumns()) <= Reach &&
         RingOffset(fromRow, row, world.GridRows()) <= Reach;
}

// --- How many tries, and which draw a search takes -----------------------------------------------

enum class TSearch { Jump, Drift };

struct TTriesCase {
  TSearch Search;
  int Columns;   // 40: a grid the world reads in bit rows; 63: too wide for them, cell by cell
  int FirstHit;  // the draw whose step first leads to the one target; one past the tries: none
};

void PrintTo(const TTriesCase& c, std::ostream* os) {
  *os << (c.Search == TSearch::Jump ? "jump" : "drift") << " on " << c.Columns
      << " columns, first hit at draw " << c.FirstHit;
}

class Tries : public ::testing::TestWithParam<TTriesCase> {};

// A mover with exactly one cell within reach that its search would take: for an unsatisfied
// agent one free cell, every other cell around it taken by satisfied agents; for a satisfied
// agent one free cell nearer the middle centre, every other nearer cell taken by unsatisfied
// agents. With a copy of the random source the test knows the mover's draws: it lands on the
// target at the first draw that leads there, if that is within its tries (100 or 10); otherwise
// it stays with the step of its last try. Either way the random source has given exactly the
// draws of those tries.
TEST_P(Tries, TheFirstDrawThatHitsWinsAndNoTryIsAddedOrDropped) {
  const TTriesCase& c = GetParam();
  const bool jump = c.Search == TSearch::Jump;
  const int tries = jump ? TWorld::JumpTries : TWorld::DriftTries;
  TBareWorld w(c.Columns, 40, false);
  int centreColumn = 0;
  for (int column = 0; column < c.Columns; ++column) {
    centreColumn = w.World.Cell(column, 20).IsCenter ? column : centreColumn;
  }
  ASSERT_TRUE(w.World.Cell(centreColumn, 20).IsCenter);
  const int moverColumn = centreColumn + 12;  // 120 pixels from the centre
  const int moverRow = 20;
  const int targetColumn = moverColumn - 3;  // 108 pixels from the centre: nearer
  const int targetRow = moverRow - 6;
  const int mover = w.Put(moverColumn, moverRow, 0, !jump);
  const int distance = w.World.Cell(moverColumn, moverRow).CenterDistance;
  ASSERT_LT(w.World.Cell(targetColumn, targetRow).CenterDistance, distance);
  for (int dy = -Reach; dy <= Reach; ++dy) {
    for (int dx = -Reach; dx <= Reach; ++dx) {
      const int column = w.Wrap(moverColumn + dx, c.Columns);
      const int row = w.Wrap(moverRow + dy, 40);
      const bool taken =
          jump ? (dx != 0 || dy != 0) : w.World.Cell(column, row).CenterDistance < distance;
      if (taken && (column != targetColumn || row != targetRow)) {
        w.Put(column, row, 1, jump);  // blockers that stay where they are
      }
    }
  }

  // Draws thrown away before the phase, chosen so that the target is first hit at FirstHit.
  const auto firstHitAfter = [&](TRandomSource random, int skipped) {
    for (int i = 0; i < skipped; ++i) {
      random.Below(2 * Reach + 1);
    }
    TAgent probe = w.Agent(mover);
    for (int draw = 1; draw <= tries + 1; ++draw) {
      probe.ChangeHeading(random, Reach);
      if (w.Wrap(moverColumn + probe.StepX, c.Columns) == targetColumn &&
          w.Wrap(moverRow + probe.StepY, 40) == targetRow) {
        return draw;
      }
    }
    return tries + 2;
  };
  int skipped = 0;
  while (firstHitAfter(w.World.Random(), skipped) != c.FirstHit) {
    ASSERT_LT(++skipped, 100000);
  }
  for (int i = 0; i < skipped; ++i) {
    w.World.Random().Below(2 * Reach + 1);
  }

  TRandomSource expected = w.World.Random();
  TAgent expectedSteps = w.Agent(mover);
  const int draws = std::min(c.FirstHit, tries);
  for (int draw = 0; draw < draws; ++draw) {
    expectedSteps.ChangeHeading(expected, Reach);
  }
  if (jump) {
    w.World.RelocateUnsatisfied();
  } else {
    w.World.DriftTowardCenters();
  }
  const TAgent& a = w.Agent(mover);
  if (c.FirstHit <= tries) {
    EXPECT_EQ(a.Column, targetColumn);
    EXPECT_EQ(a.Row, targetRow);
    EXPECT_FALSE(w.World.Cell(moverColumn, moverRow).Occupied);
  } else {
    EXPECT_EQ(a.Column, moverColumn);
    EXPECT_EQ(a.Row, moverRow);
    EXPECT_FALSE(w.World.Cell(targetColumn, targetRow).Occupied);
  }
  EXPECT_EQ(a.StepX, expectedSteps.StepX);
  EXPECT_EQ(a.StepY, expectedSteps.StepY);
  TRandomSource after = w.World.Random();
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(after.Real(), expected.Real())
        << "the random source gave other draws than " << draws << " tries take";
  }
  EXPECT_TRUE(test::OccupancyIsSound(w.World));
}

INSTANTIATE_TEST_SUITE_P(
    Searches, Tries,
    ::testing::Values(TTriesCase{TSearch::Jump, 40, 1}, TTriesCase{TSearch::Jump, 40, 100},
                      TTriesCase{TSearch::Jump, 40, 101}, TTriesCase{TSearch::Jump, 63, 1},
                      TTriesCase{TSearch::Jump, 63, 100}, TTriesCase{TSearch::Jump, 63, 101},
                      TTriesCase{TSearch::Drift, 40, 1}, TTriesCase{TSearch::Drift, 40, 10},
                      TTriesCase{TSearch::Drift, 40, 11}, TTriesCase{TSearch::Drift, 63, 1},
                      TTriesCase{TSearch::Drift, 63, 10}, TTriesCase{TSearch::Drift, 63, 11}));

struct TBoxedInCase {
  int Column, Row;  // of the mover, on a 40 x 40 grid

  friend void PrintTo(const TBoxedInCase& c, std::ostream* os) {
    *os << "mover at (" << c.Column << ", " << c.Row << ")";
  }
};

class BoxedIn : public ::testing::TestWithParam<TBoxedInCase> {};

// An unsatisfied agent with every cell within its reach taken and every cell beyond it free, its
// own row included: the search finds nothing, so it draws one step, as the last of its tries
// that all fail would leave it, and stays.
TEST_P(BoxedIn, AJumpWithNoFreeCellWithinReachDrawsOneStep) {
  const TBoxedInCase& c = GetParam();
  TBareWorld w(40, 40, false);
  const int mover = w.Put(c.Column, c.Row, 0, false);
  for (int dy = -Reach; dy <= Reach; ++dy) {
    for (int dx = -Reach; dx <= Reach; ++dx) {
      if (dx != 0 || dy != 0) {
        w.Put(w.Wrap(c.Column + dx, 40), w.Wrap(c.Row + dy, 40), 1, true);
      }
    }
  }
  ASSERT_FALSE(w.World.Cell(w.Wrap(c.Column + Reach + 1, 40), c.Row).Occupied);
  ASSERT_FALSE(w.World.Cell(w.Wrap(c.Column - Reach - 1, 40), c.Row).Occupied);

  TRandomSource expected = w.World.Random();
  TAgent expectedStep = w.Agent(mover);
  expectedStep.ChangeHeading(expected, Reach);
  w.World.RelocateUnsatisfied();
  const TAgent& a = w.Agent(mover);
  EXPECT_EQ(a.Column, c.Column);
  EXPECT_EQ(a.Row, c.Row);
  EXPECT_EQ(a.StepX, expectedStep.StepX);
  EXPECT_EQ(a.StepY, expectedStep.StepY);
  TRandomSource after = w.World.Random();
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(after.Real(), expected.Real()) << "the random source gave more than one draw";
  }
}

INSTANTIATE_TEST_SUITE_P(Movers, BoxedIn,
                         ::testing::Values(TBoxedInCase{20, 20}, TBoxedInCase{0, 0},
                                           TBoxedInCase{39, 5}));

// --- What a search remembers ---------------------------------------------------------------------

// An unsatisfied agent at (10, 10) with every cell within its reach taken finds nothing free. Then
// the unsatisfied agent on (20, 10), at the edge of that reach, jumps away: on a later try the
// first agent can take the cell it left.
TEST(SearchMemory, AJumpTakesACellFreedByAnotherAgentsJump) {
  TBareWorld w(40, 40, false);
  const int mover = w.Put(10, 10, 0, false);
  for (int row = 0; row <= 20; ++row) {
    for (int column = 0; column <= 20; ++column) {
      if ((column != 10 || row != 10) && (column != 20 || row != 10)) {
        w.Put(column, row, 1, true);
      }
    }
  }
  const int leaver = w.Put(20, 10, 1, false);
  w.World.RelocateUnsatisfied();
  ASSERT_EQ(w.Agent(mover).Column, 10);
  ASSERT_EQ(w.Agent(mover).Row, 10);
  ASSERT_GT(w.Agent(leaver).Column, 20) << "the leaver's only free cells lie beyond column 20";
  ASSERT_FALSE(w.World.Cell(20, 10).Occupied);
  test::Edit(w.World).Agent(leaver).Satisfied = true;  // it stays now
  for (int i = 0; i < 1000 && w.Agent(mover).Column == 10; ++i) {
    w.World.RelocateUnsatisfied();
  }
  EXPECT_EQ(w.Agent(mover).Column, 20);
  EXPECT_EQ(w.Agent(mover).Row, 10);
  EXPECT_TRUE(test::OccupancyIsSound(w.World));
}

struct TFreedCase {
  const char* Name;
  int FreedColumn, FreedRow;  // within reach of the mover at (35, 20), nearer the centre
  bool OneUnitNearer;

  friend void PrintTo(const TFreedCase& c, std::ostream* os) { *os << c.Name; }
};

class SearchMemory : public ::testing::TestWithParam<TFreedCase> {};

// A satisfied agent at (35, 20), 150 pixels from the middle centre, with every nearer cell within
// its reach taken, finds nothing nearer. Then the satisfied agent on the freed cell drifts away,
// out of the first agent's reach: on a later try the first agent can take the cell it left.
TEST_P(SearchMemory, ADriftTakesACellFreedByAnotherAgentsDrift) {
  const TFreedCase& c = GetParam();
  TBareWorld w(40, 40, false);
  const int mover = w.Put(35, 20, 0, true);
  const int distance = w.World.Cell(35, 20).CenterDistance;
  const int freedDistance = w.World.Cell(c.FreedColumn, c.FreedRow).CenterDistance;
  ASSERT_TRUE(WithinReach(w.World, 35, 20, c.FreedColumn, c.FreedRow));
  ASSERT_LT(freedDistance, distance);
  ASSERT_EQ(freedDistance == distance - 1, c.OneUnitNearer);
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 40; ++column) {
      if (WithinReach(w.World, 35, 20, column, row) &&
          w.World.Cell(column, row).CenterDistance < distance &&
          (column != c.FreedColumn || row != c.FreedRow)) {
        w.Put(column, row, 1, false);
      }
    }
  }
  const int leaver = w.Put(c.FreedColumn, c.FreedRow, 1, true);
  for (int i = 0;
       i < 1000 && w.Agent(leaver).Column == c.FreedColumn && w.Agent(leaver).Row == c.FreedRow;
       ++i) {
    w.World.DriftTowardCenters();
    ASSERT_EQ(w.Agent(mover).Column, 35);
    ASSERT_EQ(w.Agent(mover).Row, 20);
  }
  ASSERT_FALSE(WithinReach(w.World, 35, 20, w.Agent(leaver).Column, w.Agent(leaver).Row))
      << "the leaver went to (" << w.Agent(leaver).Column << ", " << w.Agent(leaver).Row << ")";
  ASSERT_FALSE(w.World.Cell(c.FreedColumn, c.FreedRow).Occupied);
  for (int i = 0; i < 5000 && w.Agent(mover).Column == 35; ++i) {
    w.World.DriftTowardCenters();
  }
  EXPECT_EQ(w.Agent(mover).Column, c.FreedColumn);
  EXPECT_EQ(w.Agent(mover).Row, c.FreedRow);
  EXPECT_TRUE(test::OccupancyIsSound(w.World));
}

INSTANTIATE_TEST_SUITE_P(Freed, SearchMemory,
                         ::testing::Values(TFreedCase{"OneUnitNearer", 31, 30, true},
                                           TFreedCase{"FarNearer", 25, 20, false}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

}  // namespace
}  // namespace segregation
