// A step allocates no memory: the timer asks for a step every millisecond.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "allocation_counter.h"
#include "world.h"
#include "world_fixture.h"

namespace segregation {
namespace {

struct TLoad {
  int Agents;
  bool TenCenters;
  bool TrackChanges;  // as a window that draws the changed cells has it
};

void PrintTo(const TLoad& c, std::ostream* os) {
  *os << c.Agents << " agents, " << (c.TenCenters ? "ten centres" : "middle centre")
      << (c.TrackChanges ? ", changes tracked" : "");
}

class StepAllocation : public ::testing::TestWithParam<TLoad> {};

TEST_P(StepAllocation, StepsAllocateNothing) {
  const TRunSettings settings = test::SettingsOf(GetParam().Agents, GetParam().TenCenters);
  TWorld world(40, 40, TRandomSource::Seeded(3));
  world.TrackChanges(GetParam().TrackChanges);
  world.NewRun(settings);
  for (int run = 0; run < 2; ++run) {
    world.ClearChanges();  // the new run changed every cell
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    int changed = 0;
    for (int step = 0; step < 400; ++step) {
      world.Step();
      world.ForEachChangedCell([&](int, int) { ++changed; });
      world.ClearChanges();
    }
    EXPECT_EQ(bench::AllocationCount() - allocationsBefore, 0u) << "run " << run;
    EXPECT_EQ(world.StepCount(), 400);
    // Untracked, any cell may have changed; tracked, only the cells of moves did, and on a full
    // grid nobody moves.
    if (!GetParam().TrackChanges) {
      EXPECT_EQ(changed, 400 * 1600) << "run " << run;
    } else {
      EXPECT_EQ(changed > 0, GetParam().Agents < 1600) << "run " << run;
      EXPECT_LE(changed, 400 * 4 * GetParam().Agents) << "run " << run;
    }
    world.NewRun(settings);  // a new run may allocate; its steps may not
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, StepAllocation,
                         ::testing::Values(TLoad{800, true, false}, TLoad{800, false, false},
                                           TLoad{1600, true, false}, TLoad{0, true, false},
                                           TLoad{800, true, true}, TLoad{800, false, true},
                                           TLoad{1600, true, true}));

}  // namespace
}  // namespace segregation
