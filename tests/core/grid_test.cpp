// The torus: wrapping and plane distances.
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace segregation {
namespace {

struct TWrapCase {
  int Column, Row, WrappedColumn, WrappedRow;
};

void PrintTo(const TWrapCase& c, std::ostream* os) {
  *os << c.Column << ", " << c.Row;
}

class WrapPosition : public ::testing::TestWithParam<TWrapCase> {};

// WrapPosition changes both coordinates in place, so they start as copies of the case's values.
// The fixture's grid is 40 by 40.
TEST_P(WrapPosition, BringsAPositionBackOntoTheGrid) {
  test::TWorldFixture f;
  int column = GetParam().Column;
  int row = GetParam().Row;
  f.World.Grid().WrapPosition(column, row);
  EXPECT_EQ(column, GetParam().WrappedColumn);
  EXPECT_EQ(row, GetParam().WrappedRow);
}

// Positions reach at most 10 cells beyond an edge, as far as one step can lead: column -10 becomes
// -10 + 40 = 30, and row 49 becomes 49 - 40 = 9.
INSTANTIATE_TEST_SUITE_P(Cases, WrapPosition,
                         ::testing::Values(TWrapCase{-1, 40, 39, 0}, TWrapCase{-10, 49, 30, 9},
                                           TWrapCase{0, 0, 0, 0}, TWrapCase{39, 39, 39, 39},
                                           TWrapCase{17, 23, 17, 23}, TWrapCase{40, -1, 0, 39},
                                           TWrapCase{49, -10, 9, 30}));

struct TDistanceCase {
  int X1, Y1, X2, Y2, Distance;
};

void PrintTo(const TDistanceCase& c, std::ostream* os) {
  *os << c.X1 << ", " << c.Y1 << " to " << c.X2 << ", " << c.Y2;
}

class CellDistance : public ::testing::TestWithParam<TDistanceCase> {};

TEST_P(CellDistance, IsTheRoundedPlaneDistance) {
  const auto& c = GetParam();
  // Checked in both directions, since the order of the two points must not matter.
  EXPECT_EQ(TGrid::CellDistance(c.X1, c.Y1, c.X2, c.Y2), c.Distance);
  EXPECT_EQ(TGrid::CellDistance(c.X2, c.Y2, c.X1, c.Y1), c.Distance);
}

// Columns 0 and 39 touch on the torus yet lie 39 apart here. Rounding goes to the nearest whole:
// (1, 1) gives 1.41, so 1, while (200, 200) gives 282.84, so 283. The function takes pixels as
// well as cells: offsets 50 and 20 give 53.85, so 54.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellDistance,
    ::testing::Values(TDistanceCase{0, 0, 39, 0, 39},  // no wrapping
                      TDistanceCase{0, 0, 1, 1, 1}, TDistanceCase{0, 0, 2, 1, 2},
                      TDistanceCase{0, 0, 39, 39, 55}, TDistanceCase{5, 5, 205, 205, 283},
                      TDistanceCase{255, 225, 205, 205, 54}, TDistanceCase{255, 215, 205, 205, 51},
                      TDistanceCase{3, 4, 0, 0, 5}));

// A step spans up to 10 cells. On 9 columns, a step of -10 from column 0 would still be at -1
// after adding 9 once; with 10 it lands on 0.
TEST(Grid, RefusesGridsTooSmallForOneWrapCorrection) {
  EXPECT_THROW(TWorld(9, 40), std::invalid_argument);
  EXPECT_THROW(TWorld(40, 9), std::invalid_argument);
  EXPECT_NO_THROW(TWorld(10, 10));
}

}  // namespace
}  // namespace segregation
