// The native side of the browser tests: what the window's own code gives for a seeded run.
//
//   web_reference series AGENTS ten|middle EIGHTHS SEED MAX_STEPS
//     the run's steps, until it stops by itself or reaches MAX_STEPS, as the window exports them
//   web_reference picture AGENTS ten|middle EIGHTHS SEED STEPS FILE
//     the window's drawing surface after STEPS steps (fewer where the run stops by itself), as a
//     binary PPM picture of its 404 x 404 pixels
//   web_reference fresh-steps ten|middle RUNS
//     the mean processor time of a step over the first 100 steps of runs with seeds 1 to RUNS
//     (800 agents, 3/8), in microseconds: the native side of the page's benchmark
//   web_reference fresh-page-steps ten|middle RUNS
//     the same for the page's own step (the world's step with the cells it changed noted and
//     the step kept for the export; the look at them every 16 steps untimed), natively: the
//     page's step beside the one in WebAssembly
#include <QImage>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment.h"
#include "grid_view.h"
#include "image_canvas.h"
#include "number_text.h"
#include "page_model.h"
#include "run_export.h"
#include "world.h"

namespace {

using namespace segregation;

constexpr int SurfaceEdge = 404;

std::uint64_t ReadUnsigned(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a whole number");
  }
  return value;
}

TRunSettings ReadSettings(char** arguments) {
  TRunSettings settings;
  settings.Agents = StrToInt(arguments[0]);
  const std::string_view centres = arguments[1];
  if (centres != "ten" && centres != "middle") {
    throw std::invalid_argument("centres are 'ten' or 'middle', not '" + std::string(centres) +
                                "'");
  }
  settings.TenCenters = centres == "ten";
  settings.ThresholdEighths = StrToInt(arguments[2]);
  return settings;
}

int Series(char** arguments) {
  TRunSettings settings = ReadSettings(arguments);
  const std::uint64_t seed = ReadUnsigned(arguments[3]);
  settings.Seed = seed;
  std::vector<TStepRecord> steps;
  MakeRun(settings, StrToInt(arguments[4]),
          [&steps](const TStepRecord& step) { steps.push_back(step); });
  std::cout << RunDataText(settings, seed, steps, false);
  return 0;
}

int Picture(char** arguments) {
  TRunSettings settings = ReadSettings(arguments);
  settings.Seed = ReadUnsigned(arguments[3]);
  const int steps = StrToInt(arguments[4]);
  // The window's own drawing surface, drawn as the window draws it after each step.
  TImageCanvas surface{QSize(SurfaceEdge, SurfaceEdge)};
  TWorld world(StandardColumns, StandardRows);
  world.TrackChanges(true);
  world.NewRun(settings);
  grid_view::DrawChanges(surface, world);
  while (world.Running() && world.StepCount() < steps) {
    world.Step();
    grid_view::DrawChanges(surface, world);
  }
  const QImage image = surface.Image().convertToFormat(QImage::Format_RGB888);
  std::ofstream out(arguments[5], std::ios::binary);
  out << "P6\n" << image.width() << " " << image.height() << "\n255\n";
  for (int y = 0; y < image.height(); ++y) {
    out.write(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 3);
  }
  out.close();
  if (!out) {
    throw std::runtime_error(std::string("'") + arguments[5] + "' could not be written");
  }
  return 0;
}

// The mean time in microseconds of the first 100 steps of the runs of seeds 1 to `runs`, each
// set up by setUp(seed) and stepped by step() while running() says it runs, with look() after
// every StepsPerLook steps, untimed, as the page looks once a frame at the fastest speed.
// The time is the thread's processor time, which other work on a shared machine leaves alone.
constexpr int StepsPerLook = 16;
template <typename TSetUp, typename TStep, typename TRunning, typename TLook>
double MeanStepTime(int runs, TSetUp setUp, TStep step, TRunning running, TLook look) {
  constexpr int StepsPerRun = 100;
  const auto now = [] {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return 1e6 * static_cast<double>(time.tv_sec) + 1e-3 * static_cast<double>(time.tv_nsec);
  };
  double spent = 0;
  int taken = 0;
  for (int seed = 1; seed <= runs; ++seed) {
    setUp(static_cast<std::uint64_t>(seed));
    for (int i = 0; i < StepsPerRun && running();) {
      const double start = now();
      for (int k = 0; k < StepsPerLook && i < StepsPerRun && running(); ++k, ++i) {
        step();
        ++taken;
      }
      spent += now() - start;
      look();
    }
  }
  return spent / std::max(taken, 1);
}

int FreshSteps(char** arguments) {
  const bool tenCenters = std::string_view(arguments[0]) == "ten";
  std::optional<TWorld> world;
  std::cout << MeanStepTime(
                   StrToInt(arguments[1]),
                   [&](std::uint64_t seed) {
                     TRunSettings settings;
                     settings.TenCenters = tenCenters;
                     settings.Seed = seed;
                     world.emplace(StandardColumns, StandardRows);
                     world->NewRun(settings);
                   },
                   [&] { world->Step(); }, [&] { return world->Running(); }, [] {})
            << "\n";
  return 0;
}

int FreshPageSteps(char** arguments) {
  const bool tenCenters = std::string_view(arguments[0]) == "ten";
  TPageModel model;
  std::cout << MeanStepTime(
                   StrToInt(arguments[1]),
                   [&](std::uint64_t seed) {
                     model.NewRun("800", tenCenters, 3, std::to_string(seed));
                   },
                   [&] { model.Step(); }, [&] { return model.Running(); },
                   [&] { model.Look(); })
            << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "series" && argc == 7) {
      return Series(argv + 2);
    }
    if (command == "picture" && argc == 8) {
      return Picture(argv + 2);
    }
    if (command == "fresh-steps" && argc == 4) {
      return FreshSteps(argv + 2);
    }
    if (command == "fresh-page-steps" && argc == 4) {
      return FreshPageSteps(argv + 2);
    }
    std::cerr << "usage: web_reference series AGENTS ten|middle EIGHTHS SEED MAX_STEPS\n"
                 "       web_reference picture AGENTS ten|middle EIGHTHS SEED STEPS FILE\n"
                 "       web_reference fresh-steps ten|middle RUNS\n"
                 "       web_reference fresh-page-steps ten|middle RUNS\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "web_reference: " << error.what() << "\n";
    return 1;
  }
}
