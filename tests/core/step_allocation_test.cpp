// A step allocates no memory: the timer asks for a step every millisecond.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "allocation_counter.h"
#include "headless_window.h"
#include "world.h"

namespace segregation {
namespace {

struct TLoad {
  const char* Agents;
  bool TenCenters;
};

void PrintTo(const TLoad& c, std::ostream* os) {
  *os << c.Agents << " agents, " << (c.TenCenters ? "ten centres" : "middle centre");
}

class StepAllocation : public ::testing::TestWithParam<TLoad> {};

TEST_P(StepAllocation, StepsAllocateNothing) {
  THeadlessWindow window;
  window.AgentCount = GetParam().Agents;
  window.TenCentersChecked = GetParam().TenCenters;
  TWorld world(window, 40, 40, TRandomSource::Seeded(3));
  world.CreateCells();
  world.CreateAgents(world.ReadAgentCount());
  const std::int64_t population = static_cast<std::int64_t>(world.Agents().size());
  for (int run = 0; run < 2; ++run) {
    const std::int64_t shapesBefore = window.NullSurface.Shapes();
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    for (int step = 0; step < 400; ++step) {
      world.Step();
    }
    EXPECT_EQ(bench::AllocationCount() - allocationsBefore, 0u) << "run " << run;
    EXPECT_EQ(window.StepLabel, "400");
    // The steps did draw: every agent once in each relocation, at most a cell and a disc more for
    // each of its two moves.
    EXPECT_GE(window.NullSurface.Shapes() - shapesBefore, 400 * population);
    EXPECT_LE(window.NullSurface.Shapes() - shapesBefore, 4 * 400 * population);
    world.NewRun();  // a new run may allocate; its steps may not
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, StepAllocation,
                         ::testing::Values(TLoad{"800", true}, TLoad{"800", false},
                                           TLoad{"1600", true}, TLoad{"0", true}));

}  // namespace
}  // namespace segregation
