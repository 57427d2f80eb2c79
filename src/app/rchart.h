#pragma once

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <vector>

#include "repaint_pacer.h"

namespace segregation {

// The two pairs of value scales a chart has. Elements are placed against the pair selected when
// they are added. The primary pair is shown; the secondary vertical scale can be shown on the
// right.
enum class TScalePair { Primary, Secondary };
enum class TAxis { Horizontal, Vertical };

// One drawing element of a chart, in data coordinates.
struct TChartElement {
  enum class TKind { PenMove, Segment };
  TKind Kind = TKind::PenMove;
  double X1 = 0;  // a pen move goes to (X1, Y1); a segment runs from (X1, Y1) to (X2, Y2)
  double Y1 = 0;
  double X2 = 0;
  double Y2 = 0;
  QColor Color;  // of a segment; a pen move has none
  TScalePair Scales = TScalePair::Primary;

  friend bool operator==(const TChartElement&, const TChartElement&) = default;
};

// A labelled tick of a value scale.
struct TScaleTick {
  double Value = 0;
  QString Label;

  friend bool operator==(const TScaleTick&, const TScaleTick&) = default;
};

// The tick layout of a scale running from low to high: at least three labelled ticks at a round
// step of 1, 2 or 5 times a power of ten, at most five steps apart end to end, labelled with just
// the decimals the step needs; and the step of the short ticks between them.
struct TScaleLayout {
  std::vector<TScaleTick> Labelled;
  double MinorStep = 0;

  static TScaleLayout For(double low, double high, const QLocale& locale);
};

// A line chart: a white plot area framed in black inside fixed margins, a caption above it,
// a horizontal value scale below and a vertical one on its left, and a list of drawing elements
// rendered against the scales. What it shows is always its current elements against its current
// scales; every change is on screen by the next frame.
class TRChart final : public QWidget {
 public:
  static constexpr int MarginLeft = 50;
  static constexpr int MarginRight = 20;
  // The right margin while the secondary vertical scale is shown there.
  static constexpr int MarginRightWithScale = 40;
  static constexpr int MarginTop = 20;
  static constexpr int MarginBottom = 40;
  static constexpr int CaptionRise = 16;  // from the caption's top to the plot area's top

  explicit TRChart(QWidget* parent = nullptr);

  // --- What a program asks of the chart ---------------------------------------------------------
  void SetScaleBounds(TScalePair pair, TAxis axis, double low, double high);
  // Removes every drawing element.
  void ClearElements();
  // Moves the pen to a point; draws nothing.
  void MovePen(double x, double y);
  // The colour of the elements added from now on.
  void SetDataColor(const QColor& color);
  // The scale pair of the elements added from now on.
  void SelectScales(TScalePair pair);
  void AddSegment(double x1, double y1, double x2, double y2);
  // Renders the plot area with all elements.
  void ShowChart();

  void SetCaption(const QString& caption);
  // A line of text below the horizontal scale, ending at the plot area's right edge; empty, none.
  void SetNote(const QString& note);
  const QString& Note() const { return note_; }
  // The unit of the secondary vertical scale's values, shown above that scale when it is shown.
  void SetSecondaryVerticalUnit(const QString& unit);
  // Shows the secondary vertical scale on the plot area's right, the margin there widened to
  // hold its labels; hidden, the chart is laid out as without it.
  void ShowSecondaryVerticalScale(bool shown);
  bool SecondaryVerticalScaleShown() const { return secondaryShown_; }

  // --- What it holds ----------------------------------------------------------------------------
  double ScaleLow(TScalePair pair, TAxis axis) const { return Bounds(pair, axis).Low; }
  double ScaleHigh(TScalePair pair, TAxis axis) const { return Bounds(pair, axis).High; }
  const std::vector<TChartElement>& Elements() const { return elements_; }
  const QString& Caption() const { return caption_; }
  // The plot area, its black frame included.
  QRect PlotArea() const;
  // The labelled ticks of a scale as shown.
  std::vector<TScaleTick> Ticks(TAxis axis, TScalePair pair = TScalePair::Primary) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TBounds {
    double Low = 0;
    double High = 1;
  };
  TBounds& Bounds(TScalePair pair, TAxis axis);
  const TBounds& Bounds(TScalePair pair, TAxis axis) const;
  // Pixel position of a value on a scale of the plot area.
  int MapX(TScalePair pair, double x) const;
  int MapY(TScalePair pair, double y) const;
  void Changed();

  void PaintCaption(QPainter& painter) const;
  void PaintNote(QPainter& painter) const;
  void PaintHorizontalScale(QPainter& painter) const;
  // A vertical scale beside the plot area: the primary one on its left, the secondary on its
  // right.
  void PaintVerticalScale(QPainter& painter, TScalePair pair) const;
  // Brings the picture of the plot area up to date with the elements and scales.
  void UpdatePlot();
  // Draws elements [from, end) onto a painter clipped to the plot area.
  void PaintElements(QPainter& painter, std::size_t from) const;
  // The elements are to be drawn afresh against the scales on the next paint.
  void ForgetPlot() {
    plotted_ = 0;
    plotFresh_ = false;
  }

  std::array<std::array<TBounds, 2>, 2> bounds_{};  // by scale pair, then by axis
  std::vector<TChartElement> elements_;
  QColor dataColor_ = Qt::black;
  TScalePair selected_ = TScalePair::Primary;
  QString caption_;
  QString note_;
  QString secondaryUnit_;
  bool secondaryShown_ = false;
  TRepaintRequest repaint_;
  // The plot area as last painted, white, framed, with elements [0, plotted_) drawn in order.
  // Elements are only ever added at the end, so a paint draws just the ones added since; a change
  // of scales, a removal of the elements or a new size draws them all afresh. The picture has the
  // chart's size so that every line is drawn at the same place and clipped by the same rectangle
  // as on screen.
  QImage plot_;
  std::size_t plotted_ = 0;
  bool plotFresh_ = false;
};

}  // namespace segregation
