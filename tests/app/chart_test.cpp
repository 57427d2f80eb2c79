#include "rchart.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QObject>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>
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
  // A paint left over from showing the chart may come first on a loaded machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.ElementsAtLastPaint == 2u; }, 5000));

  const int paints = watch.Paints;
  QTest::qWait(100);
  chart.SetScaleBounds(TScalePair::Primary, TAxis::Vertical, 0, 300);
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.Paints > paints; }, 5000));

  const int beforeClear = watch.Paints;
  QTest::qWait(100);
  chart.ClearElements();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return watch.Paints > beforeClear && watch.ElementsAtLastPaint == 0u; }, 5000));
}

// --- How the elements reach the screen -----------------------------------------------------------

// The chart's elements as drawing them one by one through QPainter puts them on `background`, a
// picture of the chart without elements: each segment a one-pixel line between its points mapped
// to the nearest pixel of the plot area, in the order the elements were added, clipped to the
// plot area.
QImage PaintedOneByOne(const TRChart& chart, QImage background) {
  const QRect plot = chart.PlotArea();
  const auto map = [](double value, double low, double high, int from, int to) {
    const double pixel = from + (value - low) / (high > low ? high - low : 1.0) * (to - from);
    return static_cast<int>(std::lround(std::clamp(pixel, -1.0e6, 1.0e6)));
  };
  QPainter painter(&background);
  painter.setClipRect(plot);
  for (const TChartElement& element : chart.Elements()) {
    if (element.Kind != TChartElement::TKind::Segment) {
      continue;
    }
    const auto x = [&](double value) {
      return map(value, chart.ScaleLow(element.Scales, TAxis::Horizontal),
                 chart.ScaleHigh(element.Scales, TAxis::Horizontal), plot.left(), plot.right());
    };
    const auto y = [&](double value) {
      return map(value, chart.ScaleLow(element.Scales, TAxis::Vertical),
                 chart.ScaleHigh(element.Scales, TAxis::Vertical), plot.bottom(), plot.top());
    };
    painter.setPen(QPen(element.Color, 0));
    painter.drawLine(x(element.X1), y(element.Y1), x(element.X2), y(element.Y2));
  }
  painter.end();
  return background;
}

class ChartDrawing : public ChartTest {
 protected:
  TRChart bare;  // the same chart without elements

  void SetUp() override {
    ChartTest::SetUp();
    bare.resize(chart.size());
    bare.SetCaption(chart.Caption());
    for (const TAxis axis : {TAxis::Horizontal, TAxis::Vertical}) {
      bare.SetScaleBounds(TScalePair::Primary, axis, chart.ScaleLow(TScalePair::Primary, axis),
                          chart.ScaleHigh(TScalePair::Primary, axis));
    }
  }

  // Steps [first, last] of two series as a run plots them: satisfied agents in red rising from
  // 0, unsatisfied ones in green falling from 800, crossing each other, now and then beyond the
  // vertical bounds; several steps share each pixel column.
  void PlotSteps(int first, int last) {
    for (int t = first; t <= last; ++t) {
      const auto satisfied = [](int step) { return step * 1.7 + 40 * std::sin(step * 0.9); };
      const auto unsatisfied = [](int step) {
        return 800 - step * 1.6 + 60 * std::cos(step * 1.3) + (step % 97 == 0 ? 500 : 0);
      };
      chart.SelectScales(TScalePair::Primary);
      chart.SetDataColor(Red);
      chart.AddSegment(t - 1, t == 1 ? 0 : satisfied(t - 1), t, satisfied(t));
      chart.SetDataColor(Green);
      chart.AddSegment(t - 1, t == 1 ? 0 : unsatisfied(t - 1), t, unsatisfied(t));
    }
  }

  ::testing::AssertionResult ShowsItsElementsPaintedOneByOne() {
    const QImage shown = Rendered();
    const QImage expected = PaintedOneByOne(chart, bare.grab().toImage());
    if (shown.size() != expected.size()) {
      return ::testing::AssertionFailure() << "sizes differ";
    }
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixel(x, y) != expected.pixel(x, y)) {
          return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y
                                               << ") of " << chart.Elements().size() << " elements";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

// A paint draws only the elements added since the last one; a change of scales, a removal of the
// elements or a new size draws them all again. Every way must give the pixels of drawing every
// element, in order, on the bare chart.
TEST_F(ChartDrawing, ShowsExactlyTheSegmentsPaintedOneByOneInOrder) {
  chart.MovePen(0, 0);
  int plotted = 0;
  for (const int last : {1, 2, 50, 51, 200, 499}) {
    PlotSteps(plotted + 1, last);
    plotted = last;
    ASSERT_TRUE(ShowsItsElementsPaintedOneByOne()) << "after step " << last;
  }
  ASSERT_EQ(chart.Elements().size(), 999u);

  chart.SetScaleBounds(TScalePair::Primary, TAxis::Vertical, 0, 300);
  bare.SetScaleBounds(TScalePair::Primary, TAxis::Vertical, 0, 300);
  EXPECT_TRUE(ShowsItsElementsPaintedOneByOne()) << "against a new vertical bound";

  // Elements placed against the secondary scales, drawn over the rest.
  chart.SetScaleBounds(TScalePair::Secondary, TAxis::Horizontal, 0, 10);
  chart.SetScaleBounds(TScalePair::Secondary, TAxis::Vertical, 0, 10);
  chart.SelectScales(TScalePair::Secondary);
  chart.SetDataColor(Black);
  chart.AddSegment(0, 0, 10, 10);
  EXPECT_TRUE(ShowsItsElementsPaintedOneByOne()) << "with an element on the secondary scales";

  chart.resize(300, 250);
  bare.resize(300, 250);
  EXPECT_TRUE(ShowsItsElementsPaintedOneByOne()) << "at a new size";

  chart.ClearElements();
  chart.MovePen(0, 0);
  EXPECT_TRUE(ShowsItsElementsPaintedOneByOne()) << "after the elements were removed";
  PlotSteps(1, 20);
  EXPECT_TRUE(ShowsItsElementsPaintedOneByOne()) << "after a new start";
}

// The simulation adds elements every millisecond; the chart is repainted at most once per screen
// frame, and not at all while it is not shown.
TEST_F(ChartTest, IsRepaintedAtMostOncePerFrameAndOnlyWhenShown) {
  TPaintWatch watch(chart);
  chart.MovePen(0, 0);
  for (int t = 1; t <= 50; ++t) {
    chart.AddSegment(t - 1, t, t, t + 1);
    QTest::qWait(1);
  }
  EXPECT_EQ(watch.Paints, 0) << "painted while hidden";

  chart.ShowChart();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  QTest::qWait(100);
  // The clock runs from before the first change to after the last paint counted: load, which only
  // delays changes, frames and paints, cannot push a paint outside it.
  QElapsedTimer clock;
  clock.start();
  const int paintsBefore = watch.Paints;
  for (int t = 51; t <= 350; ++t) {
    chart.AddSegment(t - 1, t, t, t + 1);
    QTest::qWait(1);
  }
  QTest::qWait(100);
  const qint64 elapsed = clock.elapsed();
  const int paints = watch.Paints - paintsBefore;
  const qint64 frame = ScreenFrameMilliseconds();
  EXPECT_GE(paints, 1);
  // Repaints lie at least a frame apart; the frame the first change opens, and the one that ends
  // after the last change. Without pacing every one of the 300 changes would be painted.
  EXPECT_LE(paints, elapsed / frame + 2) << "in " << elapsed << " ms at " << frame << " ms a frame";
  EXPECT_EQ(watch.ElementsAtLastPaint, chart.Elements().size());
}

}  // namespace
}  // namespace segregation
