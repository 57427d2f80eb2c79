#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "experiment.h"

namespace segregation {

// What the runs of one setting came to: the figures every front end shows of a sweep (the
// runner's summary table, the window's and the page's results). Runs are added in the sweep's
// order, so the same runs give the same figures to the last bit wherever they were made.
struct TSettingSummary {
  TRunSettings Settings;
  int Runs = 0;
  int Stopped = 0;
  std::vector<int> StepsToStop;      // of the runs that stopped
  double LikeShareSum = 0;           // at the end of every run
  std::vector<double> EndLikeShares;  // at the end of every run, in the order added
  double CenterDistanceSum = 0;      // the mean centre distance at the end of every run

  void Add(const TRunRecord& run);
  double StoppedShare() const { return Runs > 0 ? static_cast<double>(Stopped) / Runs : 0; }
  double MeanLikeShare() const { return Runs > 0 ? LikeShareSum / Runs : 0; }
  // The standard error of the mean like share at the end: the runs' sample standard deviation
  // (divided by runs - 1) over the square root of the runs; none for fewer than two runs.
  std::optional<double> LikeShareStandardError() const;
  // The quartiles of the like share at the end, none without runs.
  std::optional<std::array<double, 3>> LikeShareQuartiles() const;
  // The mean of the runs' mean centre distances at the end, in cells.
  double MeanCenterDistance() const { return Runs > 0 ? CenterDistanceSum / Runs : 0; }
  // The quartiles of the steps to stop, none when no run stopped.
  std::optional<std::array<double, 3>> StepQuartiles() const;
};

// The lower quartile, median and upper quartile of values (at least one), each read between the
// two nearest sorted values as a straight line through them (the common default of R and NumPy).
std::array<double, 3> Quartiles(std::vector<int> values);
std::array<double, 3> Quartiles(std::vector<double> values);

// A table for people, one line per setting with runs.
std::string SummaryTable(const std::vector<TSettingSummary>& summaries);

}  // namespace segregation
