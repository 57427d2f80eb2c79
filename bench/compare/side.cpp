// One side of scripts/compare-core.sh: a world of one core, made for a workload and stepped in
// blocks. Built once for each core, under that core's namespace name, with C entry points named
// by COMPARE_MAKE and COMPARE_BLOCK, so that two cores link into one program.
#include <chrono>
#include <cstring>

#include "headless_window.h"
#include "world.h"

namespace {

using segregation::THeadlessWindow;
using segregation::TRandomSource;
using segregation::TWorld;

// Steps of the workload before its blocks are timed.
constexpr int RestlessFrom = 300;

struct TSide {
  THeadlessWindow Window;
  TWorld World{Window, 40, 40, TRandomSource::Seeded(1)};
  bool FreshRuns = false;  // each block's runs start anew every 100 steps
};

}  // namespace

// A seeded 40 x 40 world for the workload: "fresh" (the first 100 steps of default runs),
// "settled" (a default run that has stopped by itself), "middle" (as fresh, middle centre),
// "restless-6" and "restless-8" (ten centres at 6/8 and 8/8, from step 300), "restless-4-middle"
// (middle centre at 4/8, from step 300). Null for another name.
extern "C" void* COMPARE_MAKE(const char* workload) {
  auto* side = new TSide;
  THeadlessWindow& window = side->Window;
  const bool fresh = std::strcmp(workload, "fresh") == 0;
  const bool middle = std::strcmp(workload, "middle") == 0;
  const bool settled = std::strcmp(workload, "settled") == 0;
  int restless = 0;
  if (std::strcmp(workload, "restless-6") == 0) {
    restless = 6;
  } else if (std::strcmp(workload, "restless-8") == 0) {
    restless = 8;
  } else if (std::strcmp(workload, "restless-4-middle") == 0) {
    restless = 4;
    window.TenCentersChecked = false;
  } else if (!fresh && !middle && !settled) {
    delete side;
    return nullptr;
  }
  if (middle) {
    window.TenCentersChecked = false;
  }
  if (restless != 0) {
    window.SetThresholdEighths(restless);
  }
  side->FreshRuns = fresh || middle;
  TWorld& world = side->World;
  world.CreateCells();
  world.CreateAgents(world.ReadAgentCount());
  while (settled && window.Timer) {
    world.Step();
  }
  while (restless != 0 && world.StepCount() < RestlessFrom) {
    world.Step();
  }
  return side;
}

// Five times 100 steps (each fresh run set up anew after them); microseconds per step.
extern "C" double COMPARE_BLOCK(void* opaque) {
  auto* side = static_cast<TSide*>(opaque);
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0; run < 5; ++run) {
    for (int step = 0; step < 100; ++step) {
      side->World.Step();
    }
    if (side->FreshRuns) {
      side->World.NewRun();
    }
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
             .count() /
         500;
}
