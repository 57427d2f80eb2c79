#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "experiment.h"

namespace segregation {

// What the runs of one setting came to.
struct TSettingSummary {
  TRunSettings Settings;
  int Runs = 0;
  int Stopped = 0;
  std::vector<int> StepsToStop;  // of the runs that stopped
  double LikeShareSum = 0;       // at the end of every run

  void Add(const TRunRecord& run);
  double StoppedShare() const { return Runs > 0 ? static_cast<double>(Stopped) / Runs : 0; }
  double MeanLikeShare() const { return Runs > 0 ? LikeShareSum / Runs : 0; }
  // The quartiles of the steps to stop, none when no run stopped.
  std::optional<std::array<double, 3>> StepQuartiles() const;
};

// The lower quartile, median and upper quartile of values (at least one), each read between the
// two nearest sorted values as a straight line through them (the common default of R and NumPy).
std::array<double, 3> Quartiles(std::vector<int> values);

// A table for people, one line per setting with runs.
std::string SummaryTable(const std::vector<TSettingSummary>& summaries);

}  // namespace segregation
