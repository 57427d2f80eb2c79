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

using test::TRecordingCanvas;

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
  test::TRecordingWindow window;
  window.AgentCount = "0";
  TWorld world(window, c.Columns, c.Rows, TRandomSource::Seeded(c.Seed));
  world.CreateCells();
  world.CreateAgents(world.ReadAgentCount());
  const auto centers = CenterCells(world);
  ASSERT_GE(centers.size(), 1u);
  ASSERT_LE(centers.size(), 10u);
  for (int row = 0; row < c.Rows; ++row) {
    for (int column = 0; column < c.Columns; ++column) {
      int nearest = std::numeric_limits<int>::max();
      for (const auto& center : centers) {
        nearest = std::min(nearest, TWorld::CellDistance(column, row, center.Column, center.Row));
      }
      const TCell& cell = world.Cell(column, row);
      ASSERT_EQ(cell.CenterDistance, nearest) << "cell (" << column << ", " << row << ")";
      EXPECT_FALSE(cell.Occupied);
      EXPECT_EQ(cell.Shade, 180);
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

TEST(TenCenters, RedrawsTheWholeGridThenTheCentresInRed) {
  test::TWorldFixture f;
  f.StartEmpty();
  const auto& drawings = f.Window.Surface.Drawings;
  ASSERT_EQ(drawings.size(), 1600u + 10u);
  for (std::size_t i = 0; i < 1600; ++i) {
    const int column = static_cast<int>(i % 40);
    const int row = static_cast<int>(i / 40);
    ASSERT_EQ(drawings[i].Left, 10 * column) << i;  // row by row, left to right
    ASSERT_EQ(drawings[i].Top, 10 * row) << i;
    ASSERT_EQ(drawings[i].Brush, (TColor{180, 180, 180}));
  }
  for (std::size_t i = 1600; i < drawings.size(); ++i) {
    EXPECT_EQ(drawings[i].Brush, clRed);
    EXPECT_TRUE(f.World.Cell(drawings[i].Left / 10, drawings[i].Top / 10).IsCenter);
  }
}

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
  f.Window.TenCentersChecked = false;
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

TEST(MiddleCenter, SwitchingFromTenCentresLeavesOneRedCell) {
  test::TWorldFixture f;
  f.StartEmpty();
  ASSERT_GE(CenterCells(f.World).size(), 1u);
  f.Window.TenCentersChecked = false;
  f.World.SetupCenters();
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
