// The drift phase: satisfied agents move toward the centres.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

// A middle-centre world (centre (20, 20), distances in pixels) with no agents.
struct TMiddleWorld : test::TWorldFixture {
  explicit TMiddleWorld(std::uint64_t seed = 1) : TWorldFixture(seed) {
    Settings.TenCenters = false;
    StartEmpty();
  }
};

TEST(Drift, UnsatisfiedAgentsNeverDrift) {
  TMiddleWorld f;
  f.PutAgent(30, 30, 0, false);
  f.PutAgent(2, 7, 1, false);
  for (int i = 0; i < 50; ++i) {
    f.World.DriftTowardCenters();
  }
  EXPECT_EQ(f.World.Agents()[0].Column, 30);
  EXPECT_EQ(f.World.Agents()[1].Row, 7);
}

TEST(Drift, AnAgentOnTheCentreNeverDrifts) {
  TMiddleWorld f;
  f.PutAgent(20, 20, 0, true);
  for (int i = 0; i < 50; ++i) {
    f.World.DriftTowardCenters();
  }
  EXPECT_EQ(f.World.Agents()[0].Column, 20);
  EXPECT_EQ(f.World.Agents()[0].Row, 20);
}

TEST(Drift, AnAgentWithNoFreeNearerCellStaysAndKeepsItsMarks) {
  TMiddleWorld f;
  f.PutAgent(21, 20, 1, true);  // 10 pixels out; only the centre is nearer
  f.PutAgent(20, 20, 0, false);
  for (int i = 0; i < 50; ++i) {
    f.World.DriftTowardCenters();
  }
  EXPECT_EQ(f.World.Agents()[0].Column, 21);
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
}

// From (25, 22), 54 pixels out, a satisfied agent stays or moves strictly nearer in pixels. Some
// of those moves, such as to (25, 21) 51 pixels out, lead to cells that lie as many whole cells
// from the centre (5) as the start: they count as nearer only because nearness is in pixels.
TEST(Drift, NearnessIsMeasuredInPixelsAroundTheMiddleCentre) {
  int pixelOnlyMoves = 0;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    TMiddleWorld f(seed);
    f.PutAgent(25, 22, 0, true);
    f.World.DriftTowardCenters();
    const TAgent& a = f.World.Agents()[0];
    EXPECT_TRUE(a.Satisfied);
    const bool stayed = a.Column == 25 && a.Row == 22;
    EXPECT_TRUE(stayed || f.World.Cell(a.Column, a.Row).CenterDistance < 54);
    EXPECT_TRUE(test::OccupancyIsSound(f.World));
    if (!stayed && TGrid::CellDistance(a.Column, a.Row, 20, 20) == 5) {
      ++pixelOnlyMoves;
    }
  }
  EXPECT_GT(pixelOnlyMoves, 0);
}

TEST(Drift, AMoveChangesTheLeftCellAndTheTakenOne) {
  TMiddleWorld f;
  f.PutAgent(35, 35, 1, true);
  f.World.TrackChanges(true);
  f.World.ClearChanges();
  f.World.DriftTowardCenters();
  const TAgent& a = f.World.Agents()[0];
  ASSERT_TRUE(a.Column != 35 || a.Row != 35) << "nearly every cell around is nearer and free";
  std::vector<std::pair<int, int>> changed;
  f.World.ForEachChangedCell([&](int column, int row) { changed.emplace_back(column, row); });
  EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{35, 35}, {a.Column, a.Row}}));
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
}

}  // namespace
}  // namespace segregation
