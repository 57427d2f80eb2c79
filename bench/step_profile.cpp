// Where a fresh run's steps spend their time: seeded runs of 800 agents at 3/8 (as
// BM_FreshRunStep makes them), each stepped phase by phase from step 1 to step 100. Prints, for
// a choice of steps, the mean time of the relocation, the census and the drift, the agents
// unsatisfied as the step began and the agents the drift moved, and the mean over all hundred
// steps.
//
//   step_profile [ten|middle] [RUNS]     (default: ten 500)
//
// The phases are timed one by one on the clock, so each figure holds a clock reading's cost
// (tens of nanoseconds); the drift's moves are found by comparing the agents' cells before and
// after it, outside the timed part.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "run.h"
#include "world.h"

namespace {

using segregation::TAgent;
using segregation::TRandomSource;
using segregation::TRunSettings;
using segregation::TWorld;

constexpr int Steps = 100;

struct TStepTotals {
  double Relocation = 0;  // microseconds, summed over the runs
  double Census = 0;
  double Drift = 0;
  double Unsatisfied = 0;
  double DriftMoves = 0;
};

double MicrosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view centres = argc > 1 ? argv[1] : "ten";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 500;
  if ((centres != "ten" && centres != "middle") || runs < 1 || argc > 3) {
    std::fprintf(stderr, "usage: step_profile [ten|middle] [RUNS]\n");
    return 2;
  }
  TRunSettings settings;
  settings.TenCenters = centres == "ten";
  TWorld world(40, 40, TRandomSource::Seeded(1));
  world.NewRun(settings);

  std::array<TStepTotals, Steps> totals{};
  std::vector<std::array<int, 2>> cells;  // each agent's cell before the drift
  for (int run = 0; run < runs; ++run) {
    for (TStepTotals& step : totals) {
      auto start = std::chrono::steady_clock::now();
      world.RelocateUnsatisfied();
      step.Relocation += MicrosecondsSince(start);
      start = std::chrono::steady_clock::now();
      world.UpdateSatisfaction();
      step.Census += MicrosecondsSince(start);
      cells.clear();
      for (const TAgent& agent : world.Agents()) {
        cells.push_back({agent.Column, agent.Row});
      }
      start = std::chrono::steady_clock::now();
      world.DriftTowardCenters();
      step.Drift += MicrosecondsSince(start);
      step.Unsatisfied += world.UnsatisfiedCount();
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const TAgent& agent = world.Agents()[i];
        step.DriftMoves += agent.Column != cells[i][0] || agent.Row != cells[i][1] ? 1 : 0;
      }
    }
    world.NewRun(settings);
  }

  std::printf("%s, %d runs: microseconds per step, by phase\n",
              settings.TenCenters ? "ten centres" : "middle centre", runs);
  std::printf("%5s %11s %8s %8s %8s %12s %12s\n", "step", "relocation", "census", "drift", "all",
              "unsatisfied", "drift moves");
  TStepTotals all;
  const auto print = [runs](const char* label, const TStepTotals& t, double count) {
    const double n = runs * count;
    std::printf("%5s %11.2f %8.2f %8.2f %8.2f %12.1f %12.1f\n", label, t.Relocation / n,
                t.Census / n, t.Drift / n, (t.Relocation + t.Census + t.Drift) / n,
                t.Unsatisfied / n, t.DriftMoves / n);
  };
  for (int step = 0; step < Steps; ++step) {
    const TStepTotals& t = totals[static_cast<std::size_t>(step)];
    all.Relocation += t.Relocation;
    all.Census += t.Census;
    all.Drift += t.Drift;
    all.Unsatisfied += t.Unsatisfied;
    all.DriftMoves += t.DriftMoves;
    if (step < 3 || (step + 1) % 10 == 0) {
      char label[8];
      std::snprintf(label, sizeof label, "%d", step + 1);
      print(label, t, 1);
    }
  }
  print("mean", all, Steps);
  return 0;
}
