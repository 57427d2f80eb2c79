// The simulated world as the experiments runner drives it, with nothing drawn: one step on fresh
// and on settled runs, with half and with a full grid, in both centre modes, one step of runs
// that never settle, and the setup of a new run.
//
// Each benchmark iteration is one step (or one setup), so the reported time is per step.
// Counter: allocations made per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "allocation_counter.h"
#include "run.h"
#include "world.h"

namespace segregation {
namespace {

struct TWorkload {
  int Agents;
  bool TenCenters;
  int ThresholdEighths = 3;
};

constexpr std::uint64_t FirstSeed = 1;
constexpr int StepsPerRun = 100;  // the fresh-run benchmark measures the first steps of each run
// A few runs keep some agent unsatisfied for very long; the settled benchmark takes the first of
// the seeded runs that stops within MaxSettling steps.
constexpr int MaxSettling = 5000;
constexpr int SettlingRuns = 20;

// A seeded 40 x 40 world, started as a run starts: centres, then the population.
struct TBenchWorld {
  explicit TBenchWorld(const TWorkload& workload)
      : World(40, 40, TRandomSource::Seeded(FirstSeed)) {
    Settings.Agents = workload.Agents;
    Settings.TenCenters = workload.TenCenters;
    Settings.ThresholdEighths = workload.ThresholdEighths;
    World.NewRun(Settings);
  }

  // Steps until a run stops by itself, starting new runs while one takes more than MaxSettling
  // steps; false if none of SettlingRuns runs stops.
  bool Settle() {
    for (int run = 0; run < SettlingRuns; ++run) {
      while (World.Running() && World.StepCount() < MaxSettling) {
        World.Step();
      }
      if (!World.Running()) {
        return true;
      }
      World.NewRun(Settings);
    }
    return false;
  }

  TRunSettings Settings;
  TWorld World;
};

// One step of the world, with the allocations it made added up, for benchmarks whose iterations
// do more than the step.
struct TStepTally {
  void Step(TBenchWorld& w) {
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    benchmark::DoNotOptimize(w.World.Step());
    Allocations += bench::AllocationCount() - allocationsBefore;
  }

  std::uint64_t Allocations = 0;
};

// Allocations per iteration, from counts taken around the measured work only.
void ReportCounters(benchmark::State& state, std::uint64_t allocations) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}

// Steps 1 to StepsPerRun of seeded runs, one run after another (each new run is set up outside
// the measured time, as "new Setup" does it).
void BM_FreshRunStep(benchmark::State& state, TWorkload workload) {
  TBenchWorld w(workload);
  TStepTally tally;
  for (auto _ : state) {
    if (w.World.StepCount() == StepsPerRun) {
      state.PauseTiming();
      w.World.NewRun(w.Settings);
      state.ResumeTiming();
    }
    tally.Step(w);
  }
  ReportCounters(state, tally.Allocations);
}

// Steps of a run that has stopped by itself, stepped on with the timer ignored: no agent jumps
// at random any more, but every satisfied agent still tries to drift.
void BM_SettledStep(benchmark::State& state, TWorkload workload) {
  TBenchWorld w(workload);
  if (!w.Settle()) {
    state.SkipWithError("no run stopped by itself");
    return;
  }
  const std::uint64_t allocationsBefore = bench::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.World.Step());
  }
  ReportCounters(state, bench::AllocationCount() - allocationsBefore);
}

// Steps of a run at a threshold where many agents stay unsatisfied for good and the run goes on
// to a sweep's step limit: the steps that make up most of such a sweep. Measured from step
// RestlessFrom on, when the run has left its start behind; a run that stops by itself is
// replaced by a new one, set up and brought to that step outside the measured time.
constexpr int RestlessFrom = 300;

void BM_RestlessStep(benchmark::State& state, TWorkload workload) {
  TBenchWorld w(workload);
  TStepTally tally;
  for (auto _ : state) {
    if (!w.World.Running() || w.World.StepCount() < RestlessFrom) {
      state.PauseTiming();
      if (!w.World.Running()) {
        w.World.NewRun(w.Settings);
      }
      while (w.World.StepCount() < RestlessFrom) {
        w.World.Step();
      }
      state.ResumeTiming();
    }
    tally.Step(w);
  }
  ReportCounters(state, tally.Allocations);
}

// A new run as "new Setup" makes it: the settings checked, the grid emptied with new centres,
// and the population created and placed.
void BM_NewRun(benchmark::State& state, TWorkload workload) {
  TBenchWorld w(workload);
  const std::uint64_t allocationsBefore = bench::AllocationCount();
  for (auto _ : state) {
    w.World.NewRun(w.Settings);
    benchmark::DoNotOptimize(w.World.Agents().data());
  }
  ReportCounters(state, bench::AllocationCount() - allocationsBefore);
}

// The default workload: 800 agents, ten centres (threshold 37.5 % everywhere).
BENCHMARK_CAPTURE(BM_FreshRunStep, ten_centres_800, TWorkload{800, true});
BENCHMARK_CAPTURE(BM_SettledStep, ten_centres_800, TWorkload{800, true});
// A full grid: no cell is ever free, so every unsatisfied agent spends all its jump tries and
// every step repeats the one before; such a run never stops by itself.
BENCHMARK_CAPTURE(BM_FreshRunStep, ten_centres_1600, TWorkload{1600, true});
// The middle cell as the only centre.
BENCHMARK_CAPTURE(BM_FreshRunStep, middle_centre_800, TWorkload{800, false});
BENCHMARK_CAPTURE(BM_SettledStep, middle_centre_800, TWorkload{800, false});
BENCHMARK_CAPTURE(BM_NewRun, ten_centres_800, TWorkload{800, true});
// The example sweep's settings that run to the step limit: 6/8 (75 %) with ten centres, 4/8
// (50 %) with the middle centre, and 8/8, where no agent is ever satisfied.
BENCHMARK_CAPTURE(BM_RestlessStep, ten_centres_800_at_6_8, TWorkload{800, true, 6});
BENCHMARK_CAPTURE(BM_RestlessStep, middle_centre_800_at_4_8, TWorkload{800, false, 4});
BENCHMARK_CAPTURE(BM_RestlessStep, ten_centres_800_at_8_8, TWorkload{800, true, 8});

}  // namespace
}  // namespace segregation
