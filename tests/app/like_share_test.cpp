// The chart's like-share series, switched on and off from the View menu.
#include "main_window_support.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <vector>

#include "pixel_checks.h"

namespace segregation {
namespace {

using test::MainWindowTest;

// --- The chart's like-share series ---------------------------------------------------------------

TEST_F(MainWindowTest, LikeShareSeriesIsDrawnOnlyWhenSwitchedOn) {
  const std::vector<TStepRecord> steps = StepThrough(20);
  const std::vector<TChartElement> without = form->RChart1->Elements();
  const auto blue = [&] {
    std::vector<TChartElement> found;
    for (const TChartElement& element : form->RChart1->Elements()) {
      if (element.Color == QColor(0, 0, 255)) {
        found.push_back(element);
      }
    }
    return found;
  };
  ASSERT_TRUE(blue().empty());

  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+L"));
  ASSERT_TRUE(window->A_showLikeShare->isChecked());
  StepThrough(1);
  std::vector<TChartElement> series = blue();
  ASSERT_EQ(series.size(), 21u);  // the whole run so far, from its first step
  for (std::size_t i = 1; i < series.size(); ++i) {
    EXPECT_EQ(series[i].Scales, TScalePair::Secondary);
    EXPECT_EQ(series[i].X2, static_cast<double>(i + 1));
    EXPECT_EQ(series[i].Y1, series[i - 1].Y2);
  }
  EXPECT_EQ(series[0].Y2, steps[0].LikeShare);
  EXPECT_EQ(series.back().Y2, form->World().LikeShare());
  EXPECT_EQ(form->RChart1->ScaleHigh(TScalePair::Secondary, TAxis::Vertical), 100);
  EXPECT_TRUE(form->RChart1->SecondaryVerticalScaleShown());
  const QImage shown = form->RChart1->grab().toImage();
  EXPECT_FALSE(test::PixelsOfColor(shown, QColor(0, 0, 255), form->RChart1->PlotArea()).isEmpty());
  // The like share's scale, 0 to 100, stands on the right of the plot area, its unit "%" above
  // it beside the caption.
  const QRect plot = form->RChart1->PlotArea();
  EXPECT_FALSE(
      test::DarkPixels(shown, QRect(QPoint(plot.right() + 3, plot.top()), QPoint(368, 319)))
          .isEmpty());
  const QRect unit = QRect(QPoint(plot.right() + 3, 0), QPoint(368, plot.top() - 2));
  const QRect percent = test::DarkPixels(shown, unit);
  EXPECT_FALSE(percent.isEmpty());
  EXPECT_GE(percent.width(), 5);

  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+L"));
  EXPECT_FALSE(form->RChart1->SecondaryVerticalScaleShown());
  const QRect hiddenPlot = form->RChart1->PlotArea();
  EXPECT_TRUE(test::DarkPixels(form->RChart1->grab().toImage(),
                               QRect(QPoint(hiddenPlot.right() + 3, 0),
                                     QPoint(368, hiddenPlot.top() - 2)))
                  .isEmpty());
  EXPECT_TRUE(blue().empty());
  StepThrough(1);
  // Off, the chart is what it would have been had the series never been shown.
  std::vector<TChartElement> expected = without;
  const std::vector<TChartElement>& now = form->RChart1->Elements();
  ASSERT_EQ(now.size(), without.size() + 4);
  EXPECT_TRUE(std::equal(without.begin(), without.end(), now.begin()));
  EXPECT_EQ(form->RChart1->PlotArea(), QRect(QPoint(50, 20), QPoint(349, 280)));
}

}  // namespace
}  // namespace segregation
