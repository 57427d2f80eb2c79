#include "rchart.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QFontMetrics>
#include <QObject>
#include <QTest>
#include <ostream>
#include <vector>

#include "form_support.h"
#include "pixel_checks.h"

namespace segregation {
namespace {

using test::DarkPixels;
using test::PixelAt;
using test::PixelsOfColor;
using test::TPaintWatch;

const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

// --- Scale layout --------------------------------------------------------------------------------

struct TScaleCase {
  double Low;
  double High;
  std::vector<QString> Labels;
  double MinorStep;

  friend void PrintTo(const TScaleCase& tested, std::ostream* out) {
    *out << tested.Low << " to " << tested.High;
  }
};

class ScaleLayout : public ::testing::TestWithParam<TScaleCase> {};

TEST_P(ScaleLayout, LabelsRoundStepsWithTheDecimalsTheyNeed) {
  const TScaleLayout layout = TScaleLayout::For(GetParam().Low, GetParam().High, QLocale::c());
  std::vector<QString> labels;
  for (const TScaleTick& tick : layout.Labelled) {
    labels.push_back(tick.Label);
    EXPECT_EQ(tick.Label, QLocale::c().toString(tick.Value, 'f', tick.Label.contains('.') ? 1 : 0));
  }
  EXPECT_EQ(labels, GetParam().Labels);
  EXPECT_DOUBLE_EQ(layout.MinorStep, GetParam().MinorStep);
  EXPECT_GE(labels.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ScaleLayout,
    ::testing::Values(
        TScaleCase{0, 500, {"0", "100", "200", "300", "400", "500"}, 20},
        TScaleCase{0, 800, {"0", "200", "400", "600", "800"}, 50},
        TScaleCase{0, 1600, {"0", "500", "1000", "1500"}, 100},
        TScaleCase{0, 501, {"0", "200", "400"}, 50}, TScaleCase{0, 37, {"0", "10", "20", "30"}, 2},
        TScaleCase{0, 100, {"0", "20", "40", "60", "80", "100"}, 5},
        TScaleCase{0, 1, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, 0.05},
        // An empty population gives a scale with no extent; it is laid out one unit long.
        TScaleCase{0, 0, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, 0.05},
        TScaleCase{-250, 250, {"-200", "-100", "0", "100", "200"}, 20},
        TScaleCase{150, 480, {"200", "300", "400"}, 20}));

TEST(ScaleLayoutLocale, UsesTheLocaleSeparatorAndNoGrouping) {
  const QLocale german(QLocale::German, QLocale::Germany);
  std::vector<QString> labels;
  for (const TScaleTick& tick : TScaleLayout::For(0, 1, german).Labelled) {
    labels.push_back(tick.Label);
  }
  EXPECT_EQ(labels, (std::vector<QString>{"0,0", "0,2", "0,4", "0,6", "0,8", "1,0"}));
  EXPECT_EQ(TScaleLayout::For(0, 5000, german).Labelled.back().Label, "5000");
}

// --- The chart -----------------------------------------------------------------------------------

class ChartTest : public ::testing::Test {
 protected:
  TRChart chart;

  void SetUp() override {
    chart.resize(369, 320);
    chart.SetScaleBounds(TScalePair::Primary, TAxis::Horizontal, 0, 500);
    chart.SetScaleBounds(TScalePair::Primary, TAxis::Vertical, 0, 800);
    chart.SetCaption("rot : Durchschnittswert  ||  gr\u00fcn : \u00c4nderungsrate");
  }

  QImage Rendered() { return chart.grab().toImage(); }
};

TEST_F(ChartTest, KeepsItsElementsInTheOrderGiven) {
  chart.ClearElements();
  chart.MovePen(0, 0);
  chart.SelectScales(TScalePair::Primary);
  chart.SetDataColor(Red);
  chart.AddSegment(0, 0, 1, 0);
  chart.SetDataColor(Green);
  chart.SelectScales(TScalePair::Secondary);
  chart.AddSegment(0, 0, 1, 800);
  using TKind = TChartElement::TKind;
  const std::vector<TChartElement> expected{
      {TKind::PenMove, 0, 0, 0, 0, QColor(), TScalePair::Primary},
      {TKind::Segment, 0, 0, 1, 0, Red, TScalePair::Primary},
      {TKind::Segment, 0, 0, 1, 800, Green, TScalePair::Secondary}};
  EXPECT_EQ(chart.Elements(), expected);
  chart.ClearElements();
  EXPECT_TRUE(chart.Elements().empty());
}

TEST_F(ChartTest, ScalesAreLabelledFromTheirBounds) {
  std::vector<QString> horizontal;
  for (const TScaleTick& tick : chart.Ticks(TAxis::Horizontal)) {
    horizontal.push_back(tick.Label);
  }
  std::vector<QString> vertical;
  for (const TScaleTick& tick : chart.Ticks(TAxis::Vertical)) {
    vertical.push_back(tick.Label);
  }
  EXPECT_EQ(horizontal, (std::vector<QString>{"0", "100", "200", "300", "400", "500"}));
  EXPECT_EQ(vertical, (std::vector<QString>{"0", "200", "400", "600", "800"}));
  chart.SetScaleBounds(TScalePair::Primary, TAxis::Vertical, 0, 300);
  EXPECT_EQ(chart.Ticks(TAxis::Vertical).back().Label, "300");
}

TEST_F(ChartTest, PlotAreaIsWhiteFramedInBlackInsideTheMargins) {
  EXPECT_EQ(chart.PlotArea(), QRect(QPoint(50, 20), QPoint(349, 280)));
  const QImage image = Rendered();
  for (int x = 50; x <= 349; ++x) {
    ASSERT_EQ(PixelAt(image, x, 20), Black) << x;
    ASSERT_EQ(PixelAt(image, x, 280), Black) << x;
  }
  for (int y = 20; y <= 280; ++y) {
    ASSERT_EQ(PixelAt(image, 50, y), Black) << y;
    ASSERT_EQ(PixelAt(image, 349, y), Black) << y;
  }
  EXPECT_EQ(PixelsOfColor(image, White, QRect(QPoint(51, 21), QPoint(348, 279))),
            QRect(QPoint(51, 21), QPoint(348, 279)));
  EXPECT_TRUE(PixelsOfColor(image, Black, QRect(QPoint(51, 21), QPoint(348, 279))).isEmpty());
  // Outside the plot area the chart stands on the window's colour.
  EXPECT_EQ(PixelAt(image, 360, 150), chart.palette().window().color());
  EXPECT_EQ(PixelAt(image, 5, 310), chart.palette().window().color());
}

TEST_F(ChartTest, CaptionEndsAtThePlotAreasRightEdgeAboveIt) {
  const QImage image = Rendered();
  const int width = QFontMetrics(chart.font()).horizontalAdvance(chart.Caption());
  const QRect ink = DarkPixels(image, QRect(QPoint(51, 0), QPoint(368, 19)));
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.top(), 20 - 16);
  EXPECT_LE(ink.bottom(), 19);
  EXPECT_LE(ink.right(), 349);
  EXPECT_GE(ink.right(), 349 - 3);
  EXPECT_NEAR(ink.left(), 350 - width, 2);
}

TEST_F(ChartTest, SegmentsAreDrawnAgainstTheCurrentScales) {
  chart.SetDataColor(Red);
  chart.AddSegment(100, 0, 100, 800);  // a vertical line at a fifth of the width
  chart.SetDataColor(Green);
  chart.AddSegment(0, 400, 500, 400);  // a horizontal line at half the height
  QImage image = Rendered();
  const int x = 50 + (349 - 50) / 5;   // 109.8 rounds to 110
  const int y = 280 - (280 - 20) / 2;  // 150
  EXPECT_EQ(PixelsOfColor(image, Red, chart.rect()), QRect(QPoint(110, 20), QPoint(110, 280))) << x;
  EXPECT_EQ(PixelsOfColor(image, Green, chart.rect()), QRect(QPoint(50, y), QPoint(349, y)));
  // Doubling the vertical bound halves the heights: the same elements, redrawn.
  chart.SetScaleBounds(TScalePair::Primary, TAxis::Vertical, 0, 1600);
  image = Rendered();
  EXPECT_EQ(PixelsOfColor(image, Green, chart.rect()), QRect(QPoint(50, 215), QPoint(349, 215)));
  // Beyond the bounds a line is cut off at the plot area.
  chart.AddSegment(0, 0, 1000, 3200);
  image = Rendered();
  EXPECT_TRUE(PixelsOfColor(image, Green, QRect(QPoint(0, 0), QPoint(368, 19))).isEmpty());
  EXPECT_TRUE(PixelsOfColor(image, Green, QRect(QPoint(350, 0), QPoint(368, 319))).isEmpty());
}

TEST_F(ChartTest, EveryChangeReachesTheScreen) {
  chart.ShowChart();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  QTest::qWait(2 * 50);
  TPaintWatch watch(chart);

  chart.MovePen(0, 0);
  chart.AddSegment(0, 0, 1, 800);
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.Paints > 0; }, 5000));
  EXPECT_EQ(watch.ElementsAtLastPaint, 2u);

  const int paints = watch.Paints;
  QTest::qWait(100);
  chart.SetScaleBounds(TScalePair::Primary, TAxis::Vertical, 0, 300);
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.Paints > paints; }, 5000));

  const int beforeClear = watch.Paints;
  QTest::qWait(100);
  chart.ClearElements();
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.Paints > beforeClear; }, 5000));
  EXPECT_EQ(watch.ElementsAtLastPaint, 0u);
}

}  // namespace
}  // namespace segregation
