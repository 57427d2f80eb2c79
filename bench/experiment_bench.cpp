// The experiment window's sweep beside the runner's, on the same sweep with the same threads:
// each iteration makes the sweep once in the window (its worker threads, the results handed
// back to the window's thread, the records kept) and once by the runner program (writing its
// file), and the counters give both rates and their ratio, measured side by side in one run.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdint>
#include <thread>

#include "experiment_window.h"
#include "sweep.h"
#include "window_benchmarks.h"

namespace segregation {
namespace {

struct TBenchSweep {
  QString Thresholds;
  QString Agents;
  QString Centres;
  int Runs;
  QString Seed;
};

// Seconds the window takes for the sweep, from Run to the last result shown.
double WindowSweep(TExperimentWindow& window, const TBenchSweep& sweep, int jobs) {
  window.Edit_thresholds->setText(sweep.Thresholds);
  window.Edit_agents->setText(sweep.Agents);
  window.CB_centres->setCurrentText(sweep.Centres);
  window.Edit_runs->setText(QString::number(sweep.Runs));
  window.Edit_seed->setText(sweep.Seed);
  window.Spin_threads->setValue(jobs);
  QElapsedTimer clock;
  clock.start();
  window.RunClick();
  while (window.Running()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Seconds the runner takes for the sweep, from its start to its end.
double RunnerSweep(const TBenchSweep& sweep, int jobs, const QString& out) {
  QProcess runner;
  QElapsedTimer clock;
  clock.start();
  runner.start(SEGREGATION_BATCH_PROGRAM,
               {"--threshold", sweep.Thresholds, "--agents", sweep.Agents, "--centres",
                sweep.Centres, "--runs", QString::number(sweep.Runs), "--seed", sweep.Seed,
                "--jobs", QString::number(jobs), "--quiet", "--out", out});
  runner.waitForFinished(-1);
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  if (runner.exitCode() != 0) {
    qFatal("the runner failed: %s", runner.readAllStandardError().constData());
  }
  return seconds;
}

void SideBySide(benchmark::State& state, const TBenchSweep& sweep) {
  const int jobs = static_cast<int>(state.range(0));
  TExperimentWindow window;
  QTemporaryDir folder;
  double windowSeconds = 0;
  double runnerSeconds = 0;
  std::int64_t made = 0;
  for (auto _ : state) {
    // The window first in odd iterations, the runner first in even ones: a drift of the
    // machine's speed falls on both alike.
    if (state.iterations() % 2 == 0) {
      windowSeconds += WindowSweep(window, sweep, jobs);
      runnerSeconds += RunnerSweep(sweep, jobs, folder.filePath("sweep.csv"));
    } else {
      runnerSeconds += RunnerSweep(sweep, jobs, folder.filePath("sweep.csv"));
      windowSeconds += WindowSweep(window, sweep, jobs);
    }
    made += TSweepPlan(*window.Sweep()).Count();
  }
  state.counters["window_runs_per_s"] = static_cast<double>(made) / windowSeconds;
  state.counters["runner_runs_per_s"] = static_cast<double>(made) / runnerSeconds;
  state.counters["window_over_runner"] = runnerSeconds / windowSeconds;
  state.counters["runs"] = static_cast<double>(made) / static_cast<double>(state.iterations());
}

// 120 runs: thresholds 2/8 to 4/8 (the settings that take the most steps), both centre modes.
void BM_WindowBesideRunner(benchmark::State& state) {
  SideBySide(state, {"2:4", "800", "both", 20, "1"});
}
BENCHMARK(BM_WindowBesideRunner)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// The README's example sweep: 100 runs of 18 settings, seed 1, on all cores but one.
void BM_ReadmeExampleSweep(benchmark::State& state) {
  SideBySide(state, {"0:8", "800", "both", 100, "1"});
}
BENCHMARK(BM_ReadmeExampleSweep)
    ->ArgName("jobs")
    ->Arg(std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace segregation

int main(int argc, char** argv) {
  return segregation::RunWindowBenchmarks(argc, argv);
}
