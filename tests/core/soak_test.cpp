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
            expected, tenCenters ? TGrid::CellDistance(column, row, cc, cr)
                                 : TGrid::CellDistance(10 * column, 10 * row, 10 * cc, 10 * cr));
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
  const std::vector<TRunSettings> refused = {test::SettingsOf(1601), test::SettingsOf(-1),
                                             test::SettingsOf(800, true, 9),
                                             test::SettingsOf(800, false, -1)};
  for (std::uint64_t session = 1; session <= 12; ++session) {
    std::mt19937 choose(static_cast<std::mt19937::result_type>(session));
    const auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(choose); };
    test::TWorldFixture f(session * 104729);
    f.Settings = test::SettingsOf(roll(1601), roll(2) == 0);
    f.Start();
    bool tenCentersInForce = f.Settings.TenCenters;
    int population = static_cast<int>(f.World.Agents().size());
    ASSERT_TRUE(DistancesFollowTheCentreMode(f.World, tenCentersInForce));
    for (int event = 0; event < 300; ++event) {
      switch (roll(40)) {
        case 0: {  // "new Setup" with a new count and maybe a new centre mode
          f.Settings = test::SettingsOf(roll(1601), roll(2) == 0, f.World.ThresholdEighths());
          f.World.NewRun(f.Settings);
          population = f.Settings.Agents;
          tenCentersInForce = f.Settings.TenCenters;
          ASSERT_TRUE(f.World.Running());
          ASSERT_EQ(f.World.StepCount(), 0);
          ASSERT_TRUE(DistancesFollowTheCentreMode(f.World, tenCentersInForce));
          break;
        }
        case 1: {  // "new Setup" with settings that are refused
          const bool running = f.World.Running();
          const int steps = f.World.StepCount();
          EXPECT_THROW(f.World.NewRun(refused[static_cast<std::size_t>(roll(int(refused.size())))]),
                       TSettingsError);
          ASSERT_EQ(f.World.Running(), running);
          ASSERT_EQ(f.World.StepCount(), steps);
          ASSERT_EQ(static_cast<int>(f.World.Agents().size()), population);
          break;
        }
        case 2:  // "start / stop"
          f.World.PauseOrResume();
          break;
        case 3:
        case 4:  // the track bar moves
          f.World.SetThresholdEighths(roll(9));
          break;
        default:  // a timer tick
          if (f.World.Running()) {
            const int steps = f.World.StepCount();
            f.World.Step();
            ASSERT_EQ(f.World.StepCount(), steps + 1);
            ASSERT_EQ(f.World.SatisfiedCount() + f.World.UnsatisfiedCount(), population);
            ASSERT_EQ(f.World.Running(), f.World.UnsatisfiedCount() > 0);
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
