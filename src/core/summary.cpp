/*
 * Gathers the end figures of a setting's runs and turns them into means, spreads and a text table.
 * Add moves the counters, sums and lists on together, so Runs is the right divisor for the sums
 * and the lists' lengths match the counters. The quartile methods pass copies of the lists to one
 * template that sorts and interpolates, which leaves the order of adding as it was. The table
 * takes its shares and quartiles from these methods.
 */
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "number_text.h"

namespace segregation {

void TSettingSummary::Add(const TRunRecord& run) {
  ++Runs;
  // A run that ended without stopping has no number of steps to stop, so it counts in Runs and the
  // sums but not in the step quartiles.
  if (run.Stopped) {
    ++Stopped;
    StepsToStop.push_back(run.Steps);
  }
  LikeShareSum += run.Last.LikeShare;
  EndLikeShares.push_back(run.Last.LikeShare);
  CenterDistanceSum += run.Last.MeanCenterDistance;
}

std::optional<double> TSettingSummary::LikeShareStandardError() const {
  const std::size_t n = EndLikeShares.size();
  // One value would make n - 1 zero and the variance 0 / 0.
  if (n < 2) {
    return std::nullopt;
  }
  // Around the mean of the values themselves, in two passes: no cancellation of large sums.
  double mean = 0;
  for (const double share : EndLikeShares) {
    mean += share;
  }
  mean /= static_cast<double>(n);
  double squares = 0;
  for (const double share : EndLikeShares) {
    squares += (share - mean) * (share - mean);
  }
  // For shares 60, 70 and 80 the mean is 70, the squares add up to 200, the variance is 200 / 2 =
  // 100 and the error is the root of 100 / 3, about 5.77.
  const double variance = squares / static_cast<double>(n - 1);
  return std::sqrt(variance / static_cast<double>(n));
}

std::optional<std::array<double, 3>> TSettingSummary::LikeShareQuartiles() const {
  if (EndLikeShares.empty()) {
    return std::nullopt;
  }
  return Quartiles(EndLikeShares);
}

std::optional<std::array<double, 3>> TSettingSummary::StepQuartiles() const {
  if (StepsToStop.empty()) {
    return std::nullopt;
  }
  return Quartiles(StepsToStop);
}

namespace {

// Needs at least one value, since size() - 1 would wrap round for none; the methods of
// TSettingSummary check that before they call.
template <typename T>
std::array<double, 3> QuartilesOf(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const double last = static_cast<double>(values.size() - 1);
  std::array<double, 3> quartiles{};
  for (int q = 1; q <= 3; ++q) {
    // For 1, 2, 3, 4 last is 3: the lower quartile is at place 0.75, so 1 + 0.75 * (2 - 1) = 1.75,
    // the median at 1.5 gives 2.5 and the upper quartile at 2.25 gives 3.25.
    const double place = last * q / 4;
    const auto below = static_cast<std::size_t>(std::floor(place));
    // The limit matters for a single value, where below + 1 would be past the end; all three
    // quartiles are then that value.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double part = place - static_cast<double>(below);
    quartiles[static_cast<std::size_t>(q - 1)] =
        values[below] + part * (values[above] - values[below]);
  }
  return quartiles;
}

}  // namespace

std::array<double, 3> Quartiles(std::vector<int> values) {
  return QuartilesOf(std::move(values));
}

std::array<double, 3> Quartiles(std::vector<double> values) {
  return QuartilesOf(std::move(values));
}

namespace {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A quartile of steps: whole, or with the half or quarter it falls on.
std::string StepText(double steps) {
  return FloatToStr(steps, ".");
}

}  // namespace

std::string SummaryTable(const std::vector<TSettingSummary>& summaries) {
  std::string table;
  char line[200];
  std::snprintf(line, sizeof line, "%-7s %6s %9s %6s %8s %8s %8s %8s %11s\n", "centres", "agents",
                "threshold", "runs", "stopped", "steps q1", "median", "q3", "like share");
  table += line;
  for (const TSettingSummary& s : summaries) {
    if (s.Runs == 0) {
      continue;
    }
    const auto quartiles = s.StepQuartiles();
    const std::string threshold = IntToStr(s.Settings.ThresholdEighths) + "/8 " +
                                  FloatToStr(s.Settings.ThresholdPercent(), ".") + "%";
    // The temporary strings behind the c_str() calls live until the whole call is over, so their
    // pointers hold while the line is printed. The share columns are one narrower than in the
    // heading, as the percent sign takes the last place: 7 + 1 = 8 and 10 + 1 = 11.
    std::snprintf(line, sizeof line, "%-7s %6d %9s %6d %7s%% %8s %8s %8s %10s%%\n",
                  std::string(CentresName(s.Settings.TenCenters)).c_str(), s.Settings.Agents,
                  threshold.c_str(), s.Runs, Fixed(100 * s.StoppedShare(), 1).c_str(),
                  quartiles ? StepText((*quartiles)[0]).c_str() : "-",
                  quartiles ? StepText((*quartiles)[1]).c_str() : "-",
                  quartiles ? StepText((*quartiles)[2]).c_str() : "-",
                  Fixed(s.MeanLikeShare(), 1).c_str());
    table += line;
  }
  return table;
}

}  // namespace segregation
