// The program as it runs: the real window, shown on Qt's offscreen platform, its step timer
// ticking every millisecond in the window's own event loop, for a few seconds of wall time. The
// threshold is 8/8, so no agent is ever satisfied and the run never stops by itself; every step
// moves every agent it can.
//
//   throughput [seconds] [benchmark flags]     seconds of each run, default 5
//
// One iteration is one such run; its time is the wall time per step, so 1 ms means the timer is
// kept. Counters:
//   steps_per_s   steps per second of wall time
//   cpu_per_step  CPU seconds (user and system, all threads of the process) per step
//   core          fraction of one core the program used while running
//   peak_MB       the process's peak resident memory so far, in MiB
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSlider>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CellForm.h"
#include "window_benchmarks.h"
#include "world.h"

namespace segregation {
namespace {

double RunSeconds = 5.0;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

void BM_Throughput_Threshold8(benchmark::State& state) {
  double steps = 0;
  double wall = 0;
  double cpu = 0;
  for (auto _ : state) {
    TForm1 form;
    form.TrB_thresh->setValue(8);
    form.show();
    form.B_setupClick();  // a fresh run at 8/8, the timer on
    QCoreApplication::processEvents();

    const int stepsBefore = form.World().StepCount();
    const double cpuBefore = CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(RunSeconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double runWall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double runCpu = CpuSeconds() - cpuBefore;
    const int runSteps = form.World().StepCount() - stepsBefore;
    if (runSteps <= 0 || !form.Timer1->isActive()) {
      state.SkipWithError("the run did not keep stepping");
      return;
    }
    state.SetIterationTime(runWall / runSteps);
    steps += runSteps;
    wall += runWall;
    cpu += runCpu;
  }
  state.counters["steps_per_s"] = steps / wall;
  state.counters["cpu_per_step"] = cpu / steps;
  state.counters["core"] = cpu / wall;
  state.counters["peak_MB"] = PeakResidentMiB();
}

// Three runs of RunSeconds each, whatever repetitions are asked for the other benchmarks.
BENCHMARK(BM_Throughput_Threshold8)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace segregation

int main(int argc, char** argv) {
  // A first argument that is a number gives the seconds of each run.
  std::vector<char*> args(argv, argv + argc);
  if (args.size() > 1) {
    char* end = nullptr;
    const double seconds = std::strtod(args[1], &end);
    if (end != args[1] && *end == '\0') {
      if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: throughput [seconds > 0] [benchmark flags]\n");
        return 2;
      }
      segregation::RunSeconds = seconds;
      args.erase(args.begin() + 1);
    }
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  return segregation::RunWindowBenchmarks(count, args.data());
}
