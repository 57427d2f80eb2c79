// The summary of a sweep for people: quartiles, shares and means per setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "summary.h"

namespace segregation {
namespace {

struct TQuartileCase {
  std::vector<int> Values;
  std::array<double, 3> Expected;
};

void PrintTo(const TQuartileCase& c, std::ostream* os) {
  *os << "of";
  for (const int value : c.Values) {
    *os << " " << value;
  }
}

class QuartilesOf : public ::testing::TestWithParam<TQuartileCase> {};

TEST_P(QuartilesOf, InterpolateBetweenSortedValues) {
  EXPECT_EQ(Quartiles(GetParam().Values), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, QuartilesOf,
    ::testing::Values(TQuartileCase{{5}, {5, 5, 5}}, TQuartileCase{{1, 2, 3, 4, 5}, {2, 3, 4}},
                      TQuartileCase{{1, 2, 3, 4}, {1.75, 2.5, 3.25}},
                      TQuartileCase{{40, 10, 30, 20}, {17.5, 25, 32.5}},  // unsorted
                      TQuartileCase{{7, 100}, {30.25, 53.5, 76.75}}));

TRunRecord Finished(bool stopped, int steps, double likeShare) {
  TRunRecord run;
  run.Stopped = stopped;
  run.Steps = steps;
  run.Last.LikeShare = likeShare;
  return run;
}

TEST(SettingSummary, CountsStopsAndStepsOfStoppedRunsOnly) {
  TSettingSummary summary;
  summary.Add(Finished(true, 100, 80));
  summary.Add(Finished(false, 3000, 90));
  summary.Add(Finished(true, 200, 70));
  summary.Add(Finished(true, 300, 40));
  EXPECT_EQ(summary.Runs, 4);
  EXPECT_DOUBLE_EQ(summary.StoppedShare(), 0.75);
  EXPECT_DOUBLE_EQ(summary.MeanLikeShare(), 70);
  EXPECT_EQ(summary.StepQuartiles(), (std::array<double, 3>{150, 200, 250}))
      << "the run cut at the limit is no stop";

  TSettingSummary neverStopped;
  neverStopped.Add(Finished(false, 3000, 90));
  EXPECT_FALSE(neverStopped.StepQuartiles());
}

TEST(SummaryTable, ShowsEverySettingWithRuns) {
  std::vector<TSettingSummary> summaries(3);
  summaries[0].Settings = {800, true, 3, 3000};
  summaries[0].Add(Finished(true, 110, 90.25));
  summaries[1].Settings = {800, false, 8, 3000};
  summaries[1].Add(Finished(false, 3000, 50));
  summaries[2].Settings = {400, true, 1, 3000};  // no runs in this shard: not shown
  const std::string table = SummaryTable(summaries);
  EXPECT_NE(table.find("ten        800 3/8 37.5%      1   100.0%      110      110      110"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("middle     800  8/8 100%      1     0.0%        -        -        -"),
            std::string::npos)
      << table;
  EXPECT_EQ(table.find(" 400 "), std::string::npos) << table;
  EXPECT_NE(table.find("90.2%"), std::string::npos) << table;
}

}  // namespace
}  // namespace segregation
