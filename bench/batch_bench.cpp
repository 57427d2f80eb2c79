// The experiments runner's speed: default runs (800 agents, ten centres, 3/8, up to 3000 steps)
// made one after another, and whole sweeps of them on one and on two threads, in wall time.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "experiment.h"
#include "sweep.h"

namespace segregation {
namespace {

// The default settings with this seed.
TRunSettings Seeded(std::uint64_t seed) {
  TRunSettings settings;
  settings.Seed = seed;
  return settings;
}

// One default run per iteration, each with its own seed.
void BM_DefaultRun(benchmark::State& state) {
  std::uint64_t seed = 1;
  std::int64_t steps = 0;
  for (auto _ : state) {
    const TRunRecord run = MakeRun(Seeded(RunSeedOf(1, {}, static_cast<int>(seed++))), 3000);
    steps += run.Steps;
    benchmark::DoNotOptimize(run);
  }
  state.SetItemsProcessed(state.iterations());  // runs per second
  state.counters["steps_per_run"] =
      benchmark::Counter(static_cast<double>(steps) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DefaultRun)->Unit(benchmark::kMillisecond);

// A sweep of 40 default runs per iteration on `jobs` threads, records written in CSV and handed
// on in order as the program does; items per second are runs per second of wall time.
void BM_Sweep(benchmark::State& state) {
  TSweepSpec spec;
  spec.Runs = 40;
  spec.Seed = 1;
  TSweepDriver driver;
  driver.Jobs = static_cast<int>(state.range(0));
  std::size_t bytes = 0;
  driver.Take = [&](const TRunOutcome& outcome) { bytes += outcome.Text.size(); };
  for (auto _ : state) {
    RunSweep(TSweepPlan(spec), driver);
    ++spec.Seed;
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * spec.Runs);
}
BENCHMARK(BM_Sweep)->ArgName("jobs")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace segregation
