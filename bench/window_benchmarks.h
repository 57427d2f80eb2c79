#pragma once

// The main of the window's benchmark programs: they make their QApplication before Google
// Benchmark starts.
#include <benchmark/benchmark.h>

#include <QApplication>

namespace segregation {

// Runs the benchmarks the command line names, with a QApplication, on the offscreen platform
// unless QT_QPA_PLATFORM names another (the window needs no display); returns main's status.
inline int RunWindowBenchmarks(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace segregation
