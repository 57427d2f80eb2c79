// The window on Qt's offscreen platform: a step as the step timer runs it, one full repaint of
// the chart, and single shapes on the drawing surface.
//
// Window steps: one iteration is one Timer1Timer of the real TForm1 on the default workload (800
// agents, ten centres, threshold 3/8): the world's step with every shape it draws on the drawing
// surface, the step label and the chart's new elements. Measured over the first 100 steps of
// seeded runs and, apart, on a run that has stopped by itself and is stepped on. The window is
// shown and its events are handled between runs, outside the measured time.
//
// Counters: allocations per iteration.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <cstdint>
#include <memory>

#include "CellForm.h"
#include "agenten.h"
#include "allocation_counter.h"
#include "cell_P.h"
#include "grid_view.h"
#include "image_canvas.h"
#include "random_source.h"
#include "rchart.h"
#include "window_benchmarks.h"
#include "world.h"

namespace segregation {
namespace {

constexpr std::uint64_t FirstSeed = 1;
constexpr int StepsPerRun = 100;  // the fresh-run benchmark measures the first steps of each run
constexpr int MaxSettling = 5000;
constexpr int SettlingRuns = 20;

// The program's window, shown, with a seeded world, paused so that only the benchmark steps it.
struct TBenchForm {
  TBenchForm() {
    Form.show();
    Form.World().Random() = TRandomSource::Seeded(FirstSeed);
    NewRun();
  }

  // "new Setup", then "start / stop" to hold the timer, then the events the setup caused.
  void NewRun() {
    Form.B_setupClick();
    if (Form.Timer1->isActive()) {
      Form.B_stopClick();
    }
    QCoreApplication::processEvents();
  }

  // Steps until a run has no unsatisfied agent left, starting new runs while one takes more than
  // MaxSettling steps; false if none of SettlingRuns runs settles.
  bool Settle() {
    for (int run = 0; run < SettlingRuns; ++run) {
      while (Form.World().StepCount() < MaxSettling) {
        Form.Timer1Timer();
        if (Form.World().StepCount() % 64 == 0) {
          QCoreApplication::processEvents();
        }
        if (Form.World().UnsatisfiedCount() == 0) {
          return true;
        }
      }
      NewRun();
    }
    return false;
  }

  TForm1 Form;
};

void ReportAllocations(benchmark::State& state, std::uint64_t allocations) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}

// Steps 1 to StepsPerRun of seeded runs, one run after another; each new run is set up, and the
// window's pending events handled, outside the measured time.
void BM_WindowStep_FreshRun(benchmark::State& state) {
  TBenchForm bench;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    if (bench.Form.World().StepCount() == StepsPerRun) {
      state.PauseTiming();
      bench.NewRun();
      state.ResumeTiming();
    }
    const std::uint64_t before = bench::AllocationCount();
    bench.Form.Timer1Timer();
    allocations += bench::AllocationCount() - before;
  }
  ReportAllocations(state, allocations);
}

// Steps of a run that has stopped by itself, stepped on by calling the timer's handler: no agent
// jumps at random any more, but every agent is still drawn and every satisfied agent still tries
// to drift. The window's events are handled every StepsPerRun steps, outside the measured time.
void BM_WindowStep_Settled(benchmark::State& state) {
  TBenchForm bench;
  if (!bench.Settle()) {
    state.SkipWithError("no run stopped by itself");
    return;
  }
  std::uint64_t allocations = 0;
  int sinceEvents = 0;
  for (auto _ : state) {
    if (++sinceEvents == StepsPerRun) {
      state.PauseTiming();
      QCoreApplication::processEvents();
      sinceEvents = 0;
      state.ResumeTiming();
    }
    const std::uint64_t before = bench::AllocationCount();
    bench.Form.Timer1Timer();
    allocations += bench::AllocationCount() - before;
  }
  ReportAllocations(state, allocations);
}

// Steps of a run at threshold 8/8, the throughput program's workload: no agent is ever satisfied,
// so every agent jumps every step and the run never stops by itself.
void BM_WindowStep_Threshold8(benchmark::State& state) {
  TBenchForm bench;
  bench.Form.TrB_thresh->setValue(8);
  bench.NewRun();
  std::uint64_t allocations = 0;
  int sinceEvents = 0;
  for (auto _ : state) {
    if (++sinceEvents == StepsPerRun) {
      state.PauseTiming();
      QCoreApplication::processEvents();
      sinceEvents = 0;
      state.ResumeTiming();
    }
    const std::uint64_t before = bench::AllocationCount();
    bench.Form.Timer1Timer();
    allocations += bench::AllocationCount() - before;
  }
  ReportAllocations(state, allocations);
}

// One full repaint of the window's chart holding its most elements (999: a pen move and two
// segments for each of steps 1 to 499 of a run), rendered into an image as the window's backing
// store would receive it. As the chart is repainted during a run: its elements have all been
// drawn by an earlier paint, and only what surrounds them is painted again. With `redraw`, the
// vertical bound is set before each repaint, as a new run does, so that every element is drawn
// afresh.
void ChartRepaint(benchmark::State& state, bool redraw) {
  TBenchForm bench;
  while (bench.Form.RChart1->Elements().size() < 999) {
    bench.Form.Timer1Timer();
  }
  QCoreApplication::processEvents();
  TRChart& chart = *bench.Form.RChart1;
  const double high = chart.ScaleHigh(TScalePair::Primary, TAxis::Vertical);
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  chart.render(&image);
  for (auto _ : state) {
    if (redraw) {
      chart.SetScaleBounds(TScalePair::Primary, TAxis::Vertical, 0, high);
    }
    chart.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["elements"] = static_cast<double>(chart.Elements().size());
  state.SetItemsProcessed(state.iterations());
}

void BM_ChartRepaint_999Elements(benchmark::State& state) {
  ChartRepaint(state, false);
}
void BM_ChartRedraw_999Elements(benchmark::State& state) {
  ChartRepaint(state, true);
}

// A cell as a setup leaves it, at each square of the grid in turn; one in ten is a centre.
void BM_CellDraw(benchmark::State& state) {
  TImageCanvas canvas(QSize(404, 404));
  std::vector<TCell> cells;
  for (int i = 0; i < 1600; ++i) {
    TCell cell;
    cell.IsCenter = i % 10 == 0;
    cells.push_back(cell);
  }
  int next = 0;
  for (auto _ : state) {
    grid_view::DrawCell(canvas, cells[static_cast<std::size_t>(next)], next % 40, next / 40);
    next = next + 1 == 1600 ? 0 : next + 1;
  }
  benchmark::DoNotOptimize(canvas.Image().constBits());
  state.SetItemsProcessed(state.iterations());
}

// An agent's disc, black and white by turns, at each square of the grid in turn.
void BM_DiscDraw(benchmark::State& state) {
  TImageCanvas canvas(QSize(404, 404));
  int next = 0;
  for (auto _ : state) {
    const int column = next % 40;
    const int row = next / 40;
    grid_view::DrawAgent(canvas, (row + column) % 2, column, row);
    next = next + 1 == 1600 ? 0 : next + 1;
  }
  benchmark::DoNotOptimize(canvas.Image().constBits());
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_WindowStep_FreshRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowStep_Settled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowStep_Threshold8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartRepaint_999Elements)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartRedraw_999Elements)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CellDraw);
BENCHMARK(BM_DiscDraw);

}  // namespace
}  // namespace segregation

int main(int argc, char** argv) {
  return segregation::RunWindowBenchmarks(argc, argv);
}
