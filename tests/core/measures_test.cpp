// Measures of a world taken by the census: like share and mean centre distance.
#include <gtest/gtest.h>

#include <cstdint>

#include "world_fixture.h"

namespace segregation {
namespace {

// Four agents of kind 0 in an L with one of kind 1 beside them, and a kind-1 agent alone:
// like neighbours 2 + 2 + 2 + 0 = 6, unlike 0 + 1 + 0 + 1 = 2, so 75 % of the neighbours the
// agents see are of their own kind; the lone agent sees no one and adds nothing.
TEST(Measures, LikeShareIsLikeNeighboursOverAllNeighbours) {
  test::TWorldFixture f;
  f.Settings.TenCenters = false;  // the middle cell (20, 20), the drift's distances in pixels
  f.StartEmpty();
  const int cells[][3] = {{5, 5, 0}, {6, 5, 0}, {5, 6, 0}, {7, 5, 1}, {30, 30, 1}};
  double distanceSum = 0;
  for (const auto& c : cells) {
    f.PutAgent(c[0], c[1], c[2]);
    distanceSum += TGrid::CellDistance(c[0], c[1], 20, 20);  // in cells
  }
  EXPECT_EQ(f.World.LikeShare(), 0.0) << "before any census";
  EXPECT_EQ(f.World.MeanCenterDistance(), 0.0) << "before any census";
  f.World.UpdateSatisfaction();
  EXPECT_DOUBLE_EQ(f.World.LikeShare(), 75.0);
  EXPECT_DOUBLE_EQ(f.World.MeanCenterDistance(), distanceSum / 5);
}

TEST(Measures, AreZeroWithoutNeighboursOrAgents) {
  test::TWorldFixture f;
  f.StartEmpty();
  f.World.UpdateSatisfaction();
  EXPECT_EQ(f.World.LikeShare(), 0.0);
  EXPECT_EQ(f.World.MeanCenterDistance(), 0.0);
  f.PutAgent(3, 3, 1);
  f.PutAgent(13, 13, 0);
  f.World.UpdateSatisfaction();
  EXPECT_EQ(f.World.LikeShare(), 0.0);
  EXPECT_GT(f.World.MeanCenterDistance(), 0.0);
}

// Inside a step the measures are the census's: at threshold 100 nobody is satisfied, so nobody
// drifts after the census and the cells still hold what it counted. Grids of 40 columns are
// counted on row words, those of 70 cell by cell; both must give the same measures.
TEST(Measures, FollowTheCensusOfEveryStep) {
  for (const int columns : {40, 70}) {
    for (const bool ten : {true, false}) {
      TWorld world(columns, 40, TRandomSource::Seeded(17));
      world.NewRun(test::SettingsOf(800, ten, 8));
      for (int step = 1; step <= 30; ++step) {
        world.Step();
        std::int64_t same = 0;
        std::int64_t other = 0;
        std::int64_t distance = 0;
        for (const TAgent& agent : world.Agents()) {
          const TCell& cell = world.Cell(agent.Column, agent.Row);
          same += cell.SameCount;
          other += cell.OtherCount;
          distance += ten ? cell.CenterDistance
                          : TGrid::CellDistance(agent.Column, agent.Row, columns / 2, 20);
        }
        ASSERT_DOUBLE_EQ(world.LikeShare(),
                         100.0 * static_cast<double>(same) / static_cast<double>(same + other))
            << columns << " columns, step " << step;
        ASSERT_DOUBLE_EQ(world.MeanCenterDistance(), static_cast<double>(distance) / 800)
            << columns << " columns, step " << step;
      }
    }
  }
}

// The census counts again only the cells whose neighbourhood changed and keeps its sums by
// taking out what those cells gave before. Cells counted by hand between the phases, after the
// moves and before the census, must not upset those sums.
TEST(Measures, StayExactWhenCellsAreCountedBetweenThePhases) {
  TWorld world(40, 40, TRandomSource::Seeded(23));
  world.NewRun(test::SettingsOf(800, true, 8));
  for (int step = 1; step <= 10; ++step) {
    world.RelocateUnsatisfied();
    for (const TAgent& agent : world.Agents()) {
      world.CountNeighbours(agent.Column, agent.Row);
    }
    world.UpdateSatisfaction();
    std::int64_t same = 0;
    std::int64_t other = 0;
    for (const TAgent& agent : world.Agents()) {
      same += world.Cell(agent.Column, agent.Row).SameCount;
      other += world.Cell(agent.Column, agent.Row).OtherCount;
    }
    ASSERT_DOUBLE_EQ(world.LikeShare(),
                     100.0 * static_cast<double>(same) / static_cast<double>(same + other))
        << "step " << step;
  }
}

// A new run forgets the last run's measures until its own first census.
TEST(Measures, StartAgainWithANewRun) {
  test::TWorldFixture f;
  f.Start();
  f.World.Step();
  ASSERT_GT(f.World.LikeShare(), 0.0);
  f.World.NewRun(f.Settings);
  EXPECT_EQ(f.World.LikeShare(), 0.0);
  EXPECT_EQ(f.World.MeanCenterDistance(), 0.0);
}

}  // namespace
}  // namespace segregation
