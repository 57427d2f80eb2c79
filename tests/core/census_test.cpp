// Counting neighbours and deciding who is satisfied.
#include <gtest/gtest.h>

#include <utility>

#include "world_fixture.h"

namespace segregation {
namespace {

// The eight cells around (10, 10), in the order neighbours are put there.
constexpr int kAround[8][2] = {{9, 9},   {10, 9}, {11, 9},  {9, 10},
                               {11, 10}, {9, 11}, {10, 11}, {11, 11}};

struct TCensusCase {
  int Like, Unlike;
  int Eighths;
  bool Satisfied;
};

void PrintTo(const TCensusCase& c, std::ostream* os) {
  *os << c.Like << " like, " << c.Unlike << " unlike, threshold " << c.Eighths << "/8";
}

class Census : public ::testing::TestWithParam<TCensusCase> {};

// An agent of kind 0 at (10, 10) with `Like` kind-0 and `Unlike` kind-1 neighbours.
TEST_P(Census, LikeShareMustExceedTheThreshold) {
  const auto& c = GetParam();
  test::TWorldFixture f;
  f.Settings.ThresholdEighths = c.Eighths;
  f.StartEmpty();
  const int home = f.PutAgent(10, 10, 0, !c.Satisfied);  // start with the opposite flag
  int k = 0;
  for (int i = 0; i < c.Like; ++i, ++k) {
    f.PutAgent(kAround[k][0], kAround[k][1], 0);
  }
  for (int i = 0; i < c.Unlike; ++i, ++k) {
    f.PutAgent(kAround[k][0], kAround[k][1], 1);
  }
  f.World.UpdateSatisfaction();
  EXPECT_EQ(f.World.Cell(10, 10).SameCount, c.Like);
  EXPECT_EQ(f.World.Cell(10, 10).OtherCount, c.Unlike);
  EXPECT_EQ(f.World.Agents()[static_cast<std::size_t>(home)].Satisfied, c.Satisfied);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Census,
    ::testing::Values(TCensusCase{0, 0, 0, false},  // alone: share 0, even at 0
                      TCensusCase{1, 0, 0, true},   // 100 % > 0
                      TCensusCase{0, 3, 0, false},  // 0 % is not > 0
                      TCensusCase{3, 5, 3, false},  // exactly 37.5 % is not enough
                      TCensusCase{3, 4, 3, true},   // 42.9 %
                      TCensusCase{1, 1, 4, false}, TCensusCase{2, 1, 5, true},
                      TCensusCase{8, 0, 8, false},  // nobody is ever satisfied at 100
                      TCensusCase{7, 1, 7, false}, TCensusCase{4, 4, 1, true}));

struct TShareCase {
  int Same, Other;
  double Threshold;
  bool Satisfied;
};

void PrintTo(const TShareCase& c, std::ostream* os) {
  *os << c.Same << " like, " << c.Other << " unlike, threshold " << c.Threshold << " %";
}

class SatisfactionRule : public ::testing::TestWithParam<TShareCase> {};

// The rule and the table the census reads it from agree, at thresholds between the eighths too.
TEST_P(SatisfactionRule, LikeSharesAboveTheThresholdSatisfy) {
  const auto& c = GetParam();
  EXPECT_EQ(TSatisfaction::Satisfied(c.Same, c.Other, c.Threshold), c.Satisfied);
  TSatisfaction table;
  table.SetThreshold(c.Threshold);
  EXPECT_EQ(table(c.Same, c.Other), c.Satisfied);
}

INSTANTIATE_TEST_SUITE_P(Cases, SatisfactionRule,
                         ::testing::Values(TShareCase{3, 4, 42.86, false},
                                           TShareCase{3, 4, 42.85, true},
                                           TShareCase{0, 0, -1, true}, TShareCase{0, 0, 0, false},
                                           TShareCase{8, 0, 99.99, true},
                                           TShareCase{1, 7, 12.5, false}));

// The threshold is read at every census: a change counts at the very next one, in the same world.
TEST(Census, AThresholdChangeCountsAtTheNextCensus) {
  test::TWorldFixture f;
  f.StartEmpty();
  const int home = f.PutAgent(10, 10, 0);
  for (int k = 0; k < 7; ++k) {
    f.PutAgent(kAround[k][0], kAround[k][1], k < 3 ? 0 : 1);  // 3 like, 4 unlike: 42.9 %
  }
  const auto satisfied = [&] { return f.World.Agents()[static_cast<std::size_t>(home)].Satisfied; };
  for (const auto& [eighths, expected] :
       {std::pair{3, true}, std::pair{4, false}, std::pair{3, true}, std::pair{2, true},
        std::pair{7, false}, std::pair{0, true}}) {
    f.World.SetThresholdEighths(eighths);
    f.World.UpdateSatisfaction();
    EXPECT_EQ(satisfied(), expected) << "at " << eighths << "/8";
  }
}

TEST(Census, NeighboursWrapAroundTheEdges) {
  test::TWorldFixture f;
  f.StartEmpty();
  f.PutAgent(0, 0, 1);
  f.PutAgent(39, 39, 1);
  f.PutAgent(39, 0, 1);
  f.PutAgent(0, 39, 0);
  f.PutAgent(1, 1, 0);
  f.PutAgent(2, 2, 1);  // not a neighbour of (0, 0)
  f.World.CountNeighbours(0, 0);
  EXPECT_EQ(f.World.Cell(0, 0).SameCount, 2);
  EXPECT_EQ(f.World.Cell(0, 0).OtherCount, 2);
}

TEST(Census, OnlyOccupiedCellsAreCounted) {
  test::TWorldFixture f;
  f.StartEmpty();
  f.PutAgent(10, 10, 0);
  const int leaver = f.PutAgent(11, 10, 0);
  {
    auto edit = test::Edit(f.World);
    edit.Cell(11, 10).Occupied = false;  // as when an agent has moved on
    edit.Agent(leaver).Row = 30;
  }
  f.World.UpdateSatisfaction();
  EXPECT_EQ(f.World.Cell(10, 10).SameCount, 0);
  EXPECT_FALSE(f.World.Agents()[0].Satisfied);
}

}  // namespace
}  // namespace segregation
