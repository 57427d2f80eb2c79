// Long mixed sessions: new runs with any count and centre mode, pauses, threshold changes and
// refused counts between steps, with the world's bookkeeping checked after every step.
#include <gtest/gtest.h>

#include <limits>

#include <random>
#include <string>
#include <vector>

#include "number_text.h"
#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

// Every cell's distance is the one its centre mode defines: whole cells to the nearest red cell
// with ten centres, pixels to the middle cell otherwise; both in the plane.
::testing::AssertionResult DistancesFollowTheCentreMode(const TWorld& world, bool tenCenters) {
  std::vector<std::pair<int, int>> centers;
  for (int row = 0; row < world.GridRows(); ++row) {
    for (int column = 0; column < world.GridColumns(); ++column) {
      if (world.Cell(column, row).IsCenter) {
        centers.emplace_back(column, row);
      }
    }
  }
  if (centers.empty() || centers.size() > (tenCenters ? 10u : 1u)) {
    return ::testing::AssertionFailure() << centers.size() << " centres";
  }
  for (int row = 0; row < world.GridRows(); ++row) {
    for (int column = 0; column < world.GridColumns(); ++column) {
      int expected = std::numeric_limits<int>::max();
      for (const auto& [cc, cr] : centers) {
        expected = std::min(
            expected, tenCenters ? TWorld::CellDistance(column, row, cc, cr)
                                 : TWorld::CellDistance(10 * column, 10 * row, 10 * cc, 10 * cr));
      }
      if (world.Cell(column, row).CenterDistance != expected) {
        return ::testing::AssertionFailure()
               << "cell (" << column << ", " << row << ") has "
               << world.Cell(column, row).CenterDistance << ", expected " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Soak, MixedSessionsKeepTheWorldSound) {
  const std::vector<std::string> thresholds = {"0",    "12.5", "25",   "37.5", "50",
                                               "62.5", "75",   "87.5", "100"};
  const std::vector<std::string> refused = {"abc", "", "1601", "12abc", "0x", "99999999999"};
  for (std::uint64_t session = 1; session <= 12; ++session) {
    std::mt19937 choose(static_cast<std::mt19937::result_type>(session));
    const auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(choose); };
    test::TWorldFixture f(session * 104729);
    f.Window.AgentCount = IntToStr(roll(1601));
    f.Window.TenCentersChecked = roll(2) == 0;
    f.Start();
    bool tenCentersInForce = f.Window.TenCentersChecked;
    int population = static_cast<int>(f.World.Agents().size());
    ASSERT_TRUE(DistancesFollowTheCentreMode(f.World, tenCentersInForce));
    for (int event = 0; event < 300; ++event) {
      switch (roll(40)) {
        case 0: {  // "new Setup" with a new count and maybe a new centre mode
          f.Window.AgentCount = IntToStr(roll(1602) - 1);
          f.Window.TenCentersChecked = roll(2) == 0;
          population = std::max(0, f.World.NewRun());
          tenCentersInForce = f.Window.TenCentersChecked;
          ASSERT_TRUE(f.Window.Timer);
          ASSERT_EQ(f.World.StepCount(), 0);
          ASSERT_TRUE(DistancesFollowTheCentreMode(f.World, tenCentersInForce));
          break;
        }
        case 1: {  // "new Setup" with a count that is refused
          f.Window.AgentCount = refused[static_cast<std::size_t>(roll(int(refused.size())))];
          f.Window.TenCentersChecked = roll(2) == 0;
          const bool running = f.Window.Timer;
          const int steps = f.World.StepCount();
          EXPECT_ANY_THROW(f.World.NewRun());
          ASSERT_EQ(f.Window.Timer, running);
          ASSERT_EQ(f.World.StepCount(), steps);
          ASSERT_EQ(static_cast<int>(f.World.Agents().size()), population);
          break;
        }
        case 2:  // "start / stop"
          f.World.PauseOrResume();
          break;
        case 3:
        case 4:  // the track bar moves
          f.Window.Threshold = thresholds[static_cast<std::size_t>(roll(9))];
          break;
        default:  // a timer tick
          if (f.Window.Timer) {
            const int steps = f.World.StepCount();
            f.World.Step();
            ASSERT_EQ(f.World.StepCount(), steps + 1);
            ASSERT_EQ(f.World.SatisfiedCount() + f.World.UnsatisfiedCount(), population);
            ASSERT_EQ(f.Window.Timer, f.World.UnsatisfiedCount() > 0);
          }
      }
      ASSERT_TRUE(test::OccupancyIsSound(f.World)) << "session " << session << ", event " << event;
      ASSERT_EQ(static_cast<int>(f.World.Agents().size()), population);
    }
    ASSERT_TRUE(DistancesFollowTheCentreMode(f.World, tenCentersInForce));
  }
}

}  // namespace
}  // namespace segregation
