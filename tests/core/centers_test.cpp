// Laying out the centres and the distance field.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "world_fixture.h"

namespace segregation {
namespace {

struct TPosition {
  int Column, Row;
};

std::vector<TPosition> CenterCells(const TWorld& world) {
  std::vector<TPosition> centers;
  for (int row = 0; row < world.GridRows(); ++row) {
    for (int column = 0; column < world.GridColumns(); ++column) {
      if (world.Cell(column, row).IsCenter) {
        centers.push_back({column, row});
      }
    }
  }
  return centers;
}

struct TCenterCase {
  int Columns, Rows;
  std::uint64_t Seed;
};

void PrintTo(const TCenterCase& c, std::ostream* os) {
  *os << c.Columns << " x " << c.Rows << ", seed " << c.Seed;
}

// Twenty seeds on the window's grid, and a few on grids of other shapes: rows of any length, grids
// on either side of the widest whose squared cell distances all fit 16 bits (180 x 10 cells apart
// at most: 32500; 181 x 10: 32861), and one far wider.
std::vector<TCenterCase> CenterCases() {
  std::vector<TCenterCase> cases;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    cases.push_back({40, 40, seed});
  }
  for (const auto& [columns, rows] : {std::pair{10, 10}, std::pair{13, 37}, std::pair{63, 20},
                                      std::pair{181, 11}, std::pair{182, 11}, std::pair{250, 10}}) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      cases.push_back({columns, rows, seed});
    }
  }
  return cases;
}

class TenCenters : public ::testing::TestWithParam<TCenterCase> {};

// Every cell holds its plane distance, in whole cells, to the nearest centre: distances do not
// wrap around the edges, although movement does.
TEST_P(TenCenters, DistanceIsToTheNearestCentreInThePlane) {
  const TCenterCase& c = GetParam();
  TWorld world(c.Columns, c.Rows, TRandomSource::Seeded(c.Seed));
  world.NewRun(test::SettingsOf(0));
  const auto centers = CenterCells(world);
  ASSERT_GE(centers.size(), 1u);
  ASSERT_LE(centers.size(), 10u);
  for (int row = 0; row < c.Rows; ++row) {
    for (int column = 0; column < c.Columns; ++column) {
      int nearest = std::numeric_limits<int>::max();
      for (const auto& center : centers) {
        nearest = std::min(nearest, TGrid::CellDistance(column, row, center.Column, center.Row));
      }
      const TCell& cell = world.Cell(column, row);
      ASSERT_EQ(cell.CenterDistance, nearest) << "cell (" << column << ", " << row << ")";
      ASSERT_EQ(cell.CellsToCenter, nearest) << "cell (" << column << ", " << row << ")";
      EXPECT_FALSE(cell.Occupied);
    }
  }
  for (const auto& center : centers) {
    EXPECT_EQ(world.Cell(center.Column, center.Row).CenterDistance, 0);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int column = center.Column + dx;
        const int row = center.Row + dy;
        if (column >= 0 && column < c.Columns && row >= 0 && row < c.Rows) {
          EXPECT_LE(world.Cell(column, row).CenterDistance, 1);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, TenCenters, ::testing::ValuesIn(CenterCases()));

TEST(TenCenters, EachSetupDrawsNewCentres) {
  test::TWorldFixture f;
  f.StartEmpty();
  const auto before = CenterCells(f.World);
  f.World.SetupCenters();
  const auto after = CenterCells(f.World);
  bool same = before.size() == after.size();
  for (std::size_t i = 0; same && i < before.size(); ++i) {
    same = before[i].Column == after[i].Column && before[i].Row == after[i].Row;
  }
  EXPECT_FALSE(same);
}

TEST(MiddleCenter, DistancesArePixelsFromCell20_20) {
  test::TWorldFixture f;
  f.Settings.TenCenters = false;
  f.StartEmpty();
  const auto centers = CenterCells(f.World);
  ASSERT_EQ(centers.size(), 1u);
  EXPECT_EQ(centers[0].Column, 20);
  EXPECT_EQ(centers[0].Row, 20);
  EXPECT_EQ(f.World.Cell(20, 20).CenterDistance, 0);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) {
        EXPECT_EQ(f.World.Cell(20 + dx, 20 + dy).CenterDistance, (dx == 0 || dy == 0) ? 10 : 14);
      }
    }
  }
  EXPECT_EQ(f.World.Cell(0, 0).CenterDistance, 283);
  EXPECT_EQ(f.World.Cell(39, 39).CenterDistance, 269);
  EXPECT_EQ(f.World.Cell(25, 22).CenterDistance, 54);
  EXPECT_EQ(f.World.Cell(25, 21).CenterDistance, 51);
}

// The distance a front end reports is in whole cells in both modes: the plane distance between
// the cells, rounded, where the drift's own distances are in pixels.
TEST(MiddleCenter, DistancesInCellsAreFromCell20_20) {
  test::TWorldFixture f;
  f.Settings.TenCenters = false;
  f.StartEmpty();
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 40; ++column) {
      ASSERT_EQ(f.World.Cell(column, row).CellsToCenter, TGrid::CellDistance(column, row, 20, 20))
          << column << ", " << row;
    }
  }
  EXPECT_EQ(f.World.Cell(0, 0).CellsToCenter, 28);
  EXPECT_EQ(f.World.Cell(25, 22).CellsToCenter, 5);
  EXPECT_EQ(f.World.Cell(25, 21).CellsToCenter, 5);  // 54 and 51 pixels
}

TEST(MiddleCenter, SwitchingFromTenCentresLeavesOneRedCell) {
  test::TWorldFixture f;
  f.StartEmpty();
  ASSERT_GE(CenterCells(f.World).size(), 1u);
  f.Settings.TenCenters = false;
  f.StartEmpty();
  EXPECT_EQ(CenterCells(f.World).size(), 1u);
}

TEST(SetupCenters, EmptiesEveryCellWhateverThePopulationHolds) {
  test::TWorldFixture f;
  f.Start();
  ASSERT_EQ(f.World.Agents().size(), 800u);
  f.World.SetupCenters();
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 40; ++column) {
      ASSERT_FALSE(f.World.Cell(column, row).Occupied);
    }
  }
}

}  // namespace
}  // namespace segregation
