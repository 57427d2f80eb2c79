// One side of scripts/compare-core.sh: a world of one core, made for a workload and stepped in
// blocks. Built once for each core, under that core's namespace name, with C entry points named
// by COMPARE_MAKE and COMPARE_BLOCK, so that two cores link into one program. Cores from before
// the world stood on its own read their settings from a window; TDriver hides the difference.
#include <chrono>
#include <cstring>

#include "world.h"

#if __has_include("headless_window.h")
#include "headless_window.h"

namespace {

// A world that reads its settings from a window with no screen.
struct TDriver {
  segregation::THeadlessWindow Window;
  segregation::TWorld World{Window, 40, 40, segregation::TRandomSource::Seeded(1)};

  void Start(bool tenCenters, int eighths) {
    Window.TenCentersChecked = tenCenters;
    Window.SetThresholdEighths(eighths);
    World.CreateCells();
    World.CreateAgents(World.ReadAgentCount());
  }
  void NewRun() { World.NewRun(); }
  bool Running() const { return Window.Timer; }
};

}  // namespace
#else
#include "run.h"

namespace {

// A world driven with settings.
struct TDriver {
  segregation::TRunSettings Settings;
  segregation::TWorld World{40, 40, segregation::TRandomSource::Seeded(1)};

  void Start(bool tenCenters, int eighths) {
    Settings.TenCenters = tenCenters;
    Settings.ThresholdEighths = eighths;
    World.NewRun(Settings);
  }
  void NewRun() { World.NewRun(Settings); }
  bool Running() const { return World.Running(); }
};

}  // namespace
#endif

namespace {

// Steps of the workload before its blocks are timed.
constexpr int RestlessFrom = 300;

struct TSide {
  TDriver Driver;
  bool FreshRuns = false;  // each block's runs start anew every 100 steps
};

}  // namespace

// A seeded 40 x 40 world for the workload: "fresh" (the first 100 steps of default runs),
// "settled" (a default run that has stopped by itself), "middle" (as fresh, middle centre),
// "restless-6" and "restless-8" (ten centres at 6/8 and 8/8, from step 300), "restless-4-middle"
// (middle centre at 4/8, from step 300). Null for another name.
extern "C" void* COMPARE_MAKE(const char* workload) {
  const bool fresh = std::strcmp(workload, "fresh") == 0;
  const bool middle = std::strcmp(workload, "middle") == 0;
  const bool settled = std::strcmp(workload, "settled") == 0;
  int restless = 0;
  bool tenCenters = !middle;
  if (std::strcmp(workload, "restless-6") == 0) {
    restless = 6;
  } else if (std::strcmp(workload, "restless-8") == 0) {
    restless = 8;
  } else if (std::strcmp(workload, "restless-4-middle") == 0) {
    restless = 4;
    tenCenters = false;
  } else if (!fresh && !middle && !settled) {
    return nullptr;
  }
  auto* side = new TSide;
  side->FreshRuns = fresh || middle;
  TDriver& driver = side->Driver;
  driver.Start(tenCenters, restless != 0 ? restless : 3);
  while (settled && driver.Running()) {
    driver.World.Step();
  }
  while (restless != 0 && driver.World.StepCount() < RestlessFrom) {
    driver.World.Step();
  }
  return side;
}

// Five times 100 steps (each fresh run set up anew after them); microseconds per step.
extern "C" double COMPARE_BLOCK(void* opaque) {
  auto* side = static_cast<TSide*>(opaque);
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0; run < 5; ++run) {
    for (int step = 0; step < 100; ++step) {
      side->Driver.World.Step();
    }
    if (side->FreshRuns) {
      side->Driver.NewRun();
    }
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
             .count() /
         500;
}
