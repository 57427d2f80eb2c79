// The summary of a sweep for people: quartiles, shares and means per setting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "summary.h"

namespace segregation {
namespace {

// One sample and the three quartiles expected of it, lowest first. The samples need not be sorted
// or hold more than one value.
struct TQuartileCase {
  std::vector<int> Values;
  std::array<double, 3> Expected;
};

// GoogleTest finds this by argument lookup and prints a failing case as its values instead of as
// raw bytes, so it has to stay in the namespace of TQuartileCase.
void PrintTo(const TQuartileCase& c, std::ostream* os) {
  *os << "of";
  for (const int value : c.Values) {
    *os << " " << value;
  }
}

class QuartilesOf : public ::testing::TestWithParam<TQuartileCase> {};

// A quartile q of n sorted values lies at position q * (n - 1), and between two neighbours it is
// interpolated linearly. For 1, 2, 3, 4 the first quartile is at 0.75, which gives 1 + 0.75 * 1 =
// 1.75. The expected values are exact binary fractions, so plain equality holds.
TEST_P(QuartilesOf, InterpolateBetweenSortedValues) {
  EXPECT_EQ(Quartiles(GetParam().Values), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, QuartilesOf,
    ::testing::Values(TQuartileCase{{5}, {5, 5, 5}}, TQuartileCase{{1, 2, 3, 4, 5}, {2, 3, 4}},
                      TQuartileCase{{1, 2, 3, 4}, {1.75, 2.5, 3.25}},
                      TQuartileCase{{40, 10, 30, 20}, {17.5, 25, 32.5}},  // unsorted
                      TQuartileCase{{7, 100}, {30.25, 53.5, 76.75}}));

TEST(QuartilesOfReals, InterpolateBetweenSortedValues) {
  EXPECT_EQ(Quartiles(std::vector<double>{90.5}), (std::array<double, 3>{90.5, 90.5, 90.5}));
  // Sorted, this is 0.25, 0.5, 0.75, 1; the first quartile at position 0.75 is 0.25 + 0.75 * 0.25
  // = 0.4375.
  EXPECT_EQ(Quartiles(std::vector<double>{0.5, 0.25, 0.75, 1}),
            (std::array<double, 3>{0.4375, 0.625, 0.8125}));
}

// Sets just the record fields these tests depend on; the others keep what TRunRecord gives them.
TRunRecord Finished(bool stopped, int steps, double likeShare, double centreDistance = 0) {
  TRunRecord run;
  run.Stopped = stopped;
  run.Steps = steps;
  run.Last.LikeShare = likeShare;
  run.Last.MeanCenterDistance = centreDistance;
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
  // The unstopped run counts here: (80 + 90 + 70 + 40) / 4 = 70.
  EXPECT_DOUBLE_EQ(summary.MeanLikeShare(), 70);
  // Taken over 100, 200 and 300. With the 3000 steps of the unstopped run the result would be 175,
  // 250 and 975.
  EXPECT_EQ(summary.StepQuartiles(), (std::array<double, 3>{150, 200, 250}))
      << "the run cut at the limit is no stop";

  // With no stopped run there are no steps to take quartiles of, so the result is empty rather
  // than zeros.
  TSettingSummary neverStopped;
  neverStopped.Add(Finished(false, 3000, 90));
  EXPECT_FALSE(neverStopped.StepQuartiles());
}

// The like share at the end of every run, stopped or not: its mean, the mean's standard error
// and its quartiles; and the mean centre distance.
TEST(SettingSummary, LikeShareAtTheEndAndCentreDistanceOfEveryRun) {
  TSettingSummary summary;
  summary.Add(Finished(true, 100, 80, 2));
  summary.Add(Finished(false, 3000, 90, 3.5));
  summary.Add(Finished(true, 200, 70, 1));
  summary.Add(Finished(true, 300, 40, 5.5));
  EXPECT_DOUBLE_EQ(summary.MeanLikeShare(), 70);
  // Deviations 10, 20, 0, -30: squares 1400 over 3 runs' freedom, over 4 runs.
  ASSERT_TRUE(summary.LikeShareStandardError());
  EXPECT_DOUBLE_EQ(*summary.LikeShareStandardError(), std::sqrt(1400.0 / 3 / 4));
  // Sorted, the shares are 40, 70, 80, 90; the first quartile at position 0.75 is 40 + 0.75 * 30 =
  // 62.5.
  EXPECT_EQ(summary.LikeShareQuartiles(), (std::array<double, 3>{62.5, 75, 82.5}));
  EXPECT_DOUBLE_EQ(summary.MeanCenterDistance(), 3);
}

TEST(SettingSummary, FewRunsHaveNoSpreadToShow) {
  TSettingSummary none;
  EXPECT_FALSE(none.LikeShareQuartiles());
  EXPECT_FALSE(none.LikeShareStandardError());
  // Unlike the quartiles and the error, this mean is a plain number, and without runs it is 0
  // rather than a division by zero.
  EXPECT_EQ(none.MeanCenterDistance(), 0);

  TSettingSummary one;
  one.Add(Finished(false, 3000, 50.25, 4));
  EXPECT_FALSE(one.LikeShareStandardError()) << "one run has no sample deviation";
  EXPECT_EQ(one.LikeShareQuartiles(), (std::array<double, 3>{50.25, 50.25, 50.25}));

  TSettingSummary same;
  for (int run = 0; run < 5; ++run) {
    same.Add(Finished(true, 10, 62.5));
  }
  // Five equal shares have an error of zero, which is a value; an empty result would not compare
  // equal to 0.0.
  EXPECT_EQ(same.LikeShareStandardError(), 0.0);
}

// Shares near 100 % differ in their last digits only; the error is read around their mean, not
// from sums of squares that cancel.
TEST(SettingSummary, StandardErrorKeepsSmallSpreadsOfLargeShares) {
  TSettingSummary summary;
  for (const double share : {99.999999, 100.000001, 99.999999, 100.000001}) {
    // Scaled up, the shares are about 1e8 - 1 and 1e8 + 1. Their squares are near 1e16, beyond the
    // 2^53 up to which a double holds every whole number, so a difference of sums of squares would
    // lose the spread.
    summary.Add(Finished(true, 10, share * 1e6));
  }
  ASSERT_TRUE(summary.LikeShareStandardError());
  // Four deviations of 1 give squares of 4 in sum, over 3 and then over 4. The tolerance leaves
  // room for the rounding of the scaled shares.
  EXPECT_NEAR(*summary.LikeShareStandardError(), std::sqrt(4.0 / 3 / 4), 1e-6);
}

TEST(SummaryTable, ShowsEverySettingWithRuns) {
  std::vector<TSettingSummary> summaries(3);
  summaries[0].Settings = {800, true, 3, 3000};
  summaries[0].Add(Finished(true, 110, 90.25));
  summaries[1].Settings = {800, false, 8, 3000};
  // This setting has a run but no stop, so its row shows 0.0% and dashes where the step quartiles
  // would be.
  summaries[1].Add(Finished(false, 3000, 50));
  summaries[2].Settings = {400, true, 1, 3000};  // no runs in this shard: not shown
  const std::string table = SummaryTable(summaries);
  EXPECT_NE(table.find("ten        800 3/8 37.5%      1   100.0%      110      110      110"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("middle     800  8/8 100%      1     0.0%        -        -        -"),
            std::string::npos)
      << table;
  // The blanks around the number keep it from matching digits inside a longer one.
  EXPECT_EQ(table.find(" 400 "), std::string::npos) << table;
  // 90.25 is exact in binary, a tie at one decimal, and is shown rounded to the even digit.
  EXPECT_NE(table.find("90.2%"), std::string::npos) << table;
}

}  // namespace
}  // namespace segregation
