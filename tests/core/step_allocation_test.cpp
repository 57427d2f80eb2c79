// A step allocates no memory: the timer asks for a step every millisecond.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "allocation_counter.h"
#include "null_canvas.h"
#include "world.h"

namespace segregation {
namespace {

using test::TNullCanvas;

class TQuietWindow final : public TWorldWindow {
 public:
  std::string AgentCountText() const override { return AgentCount; }
  bool TenCenters() const override { return TenCentersChecked; }
  std::string ThresholdText() const override { return "37.5"; }
  std::string DecimalSeparator() const override { return "."; }
  TCanvas& Canvas() override { return Surface; }
  bool TimerEnabled() const override { return true; }
  void SetTimerEnabled(bool) override {}
  void ShowStepCount(const std::string& text) override { StepLabel = text; }

  std::string AgentCount;
  bool TenCentersChecked = true;
  std::string StepLabel = "lbl_Steps";
  TNullCanvas Surface;
};

struct TLoad {
  const char* Agents;
  bool TenCenters;
};

class StepAllocation : public ::testing::TestWithParam<TLoad> {};

TEST_P(StepAllocation, StepsAllocateNothing) {
  TQuietWindow window;
  window.AgentCount = GetParam().Agents;
  window.TenCentersChecked = GetParam().TenCenters;
  TWorld world(window, 40, 40, TRandomSource::Seeded(3));
  world.CreateCells();
  world.CreateAgents(world.ReadAgentCount());
  const std::int64_t population = static_cast<std::int64_t>(world.Agents().size());
  for (int run = 0; run < 2; ++run) {
    window.Surface.Shapes = 0;
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    for (int step = 0; step < 400; ++step) {
      world.Step();
    }
    EXPECT_EQ(bench::AllocationCount() - allocationsBefore, 0u) << "run " << run;
    EXPECT_EQ(window.StepLabel, "400");
    // The steps did draw: every agent once in each relocation, at most a cell and a disc more for
    // each of its two moves.
    EXPECT_GE(window.Surface.Shapes, 400 * population);
    EXPECT_LE(window.Surface.Shapes, 4 * 400 * population);
    world.NewRun();  // a new run may allocate; its steps may not
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, StepAllocation,
                         ::testing::Values(TLoad{"800", true}, TLoad{"800", false},
                                           TLoad{"1600", true}, TLoad{"0", true}));

}  // namespace
}  // namespace segregation
