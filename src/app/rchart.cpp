#include "rchart.h"

#include <QFontMetrics>
#include <QLine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace segregation {
namespace {

constexpr int MaxSteps = 5;         // largest number of label steps from one end to the other
constexpr int MajorTick = 5;        // pixels
constexpr int MinorTick = 3;        // pixels
constexpr int LabelGap = 2;         // pixels between a tick's end and its label
constexpr double Tolerance = 1e-9;  // relative, against the rounding of step arithmetic

int Index(TScalePair pair) {
  return pair == TScalePair::Primary ? 0 : 1;
}
int Index(TAxis axis) {
  return axis == TAxis::Horizontal ? 0 : 1;
}

// Maps value from [low, high] onto [from, to] pixels, rounded to the nearest pixel.
int MapOnto(double value, double low, double high, int from, int to) {
  const double span = high > low ? high - low : 1.0;
  const double pixel = from + (value - low) / span * (to - from);
  // Far-off points are held where the arithmetic stays exact; the plot area clips them anyway.
  return static_cast<int>(std::lround(std::clamp(pixel, -1.0e6, 1.0e6)));
}

}  // namespace

TScaleLayout TScaleLayout::For(double low, double high, const QLocale& locale) {
  if (!(high > low)) {
    high = low + 1;  // a scale with no extent is laid out one unit long
  }
  const double span = high - low;
  const double magnitude = std::pow(10.0, std::floor(std::log10(span / MaxSteps)));
  double mantissa = 1;
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    mantissa = m;
    if (span / (m * magnitude) <= MaxSteps * (1 + Tolerance)) {
      break;
    }
  }
  const double step = mantissa * magnitude;
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + Tolerance)));

  TScaleLayout layout;
  layout.MinorStep = step / (mantissa == 2.0 ? 4 : 5);
  QLocale labels = locale;
  labels.setNumberOptions(QLocale::OmitGroupSeparator);
  for (double k = std::ceil(low / step - Tolerance); k * step <= high + step * Tolerance; ++k) {
    const double value = k * step;
    layout.Labelled.push_back({value, labels.toString(value == 0 ? 0.0 : value, 'f', decimals)});
  }
  return layout;
}

TRChart::TRChart(QWidget* parent) : QWidget(parent), repaint_(*this) {
  for (auto& pair : bounds_) {
    pair.fill(TBounds{});
  }
}

TRChart::TBounds& TRChart::Bounds(TScalePair pair, TAxis axis) {
  return bounds_[static_cast<std::size_t>(Index(pair))][static_cast<std::size_t>(Index(axis))];
}

const TRChart::TBounds& TRChart::Bounds(TScalePair pair, TAxis axis) const {
  return bounds_[static_cast<std::size_t>(Index(pair))][static_cast<std::size_t>(Index(axis))];
}

void TRChart::Changed() {
  repaint_.MarkDirty();
}

void TRChart::SetScaleBounds(TScalePair pair, TAxis axis, double low, double high) {
  Bounds(pair, axis) = {low, high};
  ForgetPlot();
  Changed();
}

void TRChart::ClearElements() {
  elements_.clear();
  ForgetPlot();
  Changed();
}

void TRChart::MovePen(double x, double y) {
  elements_.push_back({TChartElement::TKind::PenMove, x, y, x, y, QColor(), selected_});
}

void TRChart::SetDataColor(const QColor& color) {
  dataColor_ = color;
}

void TRChart::SelectScales(TScalePair pair) {
  selected_ = pair;
  Changed();
}

void TRChart::AddSegment(double x1, double y1, double x2, double y2) {
  elements_.push_back({TChartElement::TKind::Segment, x1, y1, x2, y2, dataColor_, selected_});
  Changed();
}

void TRChart::ShowChart() {
  show();
  Changed();
}

void TRChart::SetCaption(const QString& caption) {
  caption_ = caption;
  Changed();
}

void TRChart::SetNote(const QString& note) {
  if (note != note_) {
    note_ = note;
    Changed();
  }
}

void TRChart::SetSecondaryVerticalUnit(const QString& unit) {
  secondaryUnit_ = unit;
  Changed();
}

void TRChart::ShowSecondaryVerticalScale(bool shown) {
  if (shown == secondaryShown_) {
    return;
  }
  secondaryShown_ = shown;
  ForgetPlot();
  Changed();
}

QRect TRChart::PlotArea() const {
  const int right = secondaryShown_ ? MarginRightWithScale : MarginRight;
  return {QPoint(MarginLeft, MarginTop), QPoint(width() - right, height() - MarginBottom)};
}

std::vector<TScaleTick> TRChart::Ticks(TAxis axis, TScalePair pair) const {
  const TBounds& bounds = Bounds(pair, axis);
  return TScaleLayout::For(bounds.Low, bounds.High, locale()).Labelled;
}

int TRChart::MapX(TScalePair pair, double x) const {
  const TBounds& bounds = Bounds(pair, TAxis::Horizontal);
  const QRect plot = PlotArea();
  return MapOnto(x, bounds.Low, bounds.High, plot.left(), plot.right());
}

int TRChart::MapY(TScalePair pair, double y) const {
  const TBounds& bounds = Bounds(pair, TAxis::Vertical);
  const QRect plot = PlotArea();
  return MapOnto(y, bounds.Low, bounds.High, plot.bottom(), plot.top());
}

void TRChart::paintEvent(QPaintEvent* /*event*/) {
  repaint_.Painted();
  UpdatePlot();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QRect plot = PlotArea();
  // Around the plot area the chart stands on the window's colour; the scales' ticks and labels
  // and the caption lie there too.
  for (const QRect& around : QRegion(rect()) - QRegion(plot)) {
    painter.fillRect(around, palette().window());
  }
  painter.drawImage(plot.topLeft(), plot_,
                    QRectF(QPointF(plot.topLeft()) * plot_.devicePixelRatio(),
                           QSizeF(plot.size()) * plot_.devicePixelRatio()));
  PaintCaption(painter);
  PaintNote(painter);
  PaintHorizontalScale(painter);
  PaintVerticalScale(painter, TScalePair::Primary);
  if (secondaryShown_) {
    PaintVerticalScale(painter, TScalePair::Secondary);
  }
}

void TRChart::UpdatePlot() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (plot_.size() != pixels || plot_.devicePixelRatio() != ratio) {
    plot_ = QImage(pixels, QImage::Format_RGB32);
    plot_.setDevicePixelRatio(ratio);
    plotFresh_ = false;
  }
  QPainter painter(&plot_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (!plotFresh_) {
    const QRect plot = PlotArea();
    painter.fillRect(plot, Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));  // an outlined QRect also covers its far edges
    plotted_ = 0;
    plotFresh_ = true;
  }
  PaintElements(painter, plotted_);
  plotted_ = elements_.size();
}

void TRChart::PaintCaption(QPainter& painter) const {
  const QFontMetrics metrics(font());
  const QRect plot = PlotArea();
  const int left = plot.right() + 1 - metrics.horizontalAdvance(caption_);
  const int top = plot.top() - CaptionRise;
  painter.setPen(Qt::black);
  painter.drawText(left, top + metrics.ascent(), caption_);
}

void TRChart::PaintNote(QPainter& painter) const {
  if (note_.isEmpty()) {
    return;
  }
  const QFontMetrics metrics(font());
  const QRect plot = PlotArea();
  // Below the scale's labels, in the bottom margin's last line.
  const int top = height() - metrics.height() - 1;
  painter.setPen(Qt::black);
  painter.drawText(plot.right() + 1 - metrics.horizontalAdvance(note_), top + metrics.ascent(),
                   note_);
}

void TRChart::PaintHorizontalScale(QPainter& painter) const {
  const TBounds& bounds = Bounds(TScalePair::Primary, TAxis::Horizontal);
  const TScaleLayout layout = TScaleLayout::For(bounds.Low, bounds.High, locale());
  const QFontMetrics metrics(font());
  const int y = PlotArea().bottom() + 1;
  painter.setPen(QPen(Qt::black, 0));
  for (double k = std::ceil(bounds.Low / layout.MinorStep - Tolerance);
       k * layout.MinorStep <= bounds.High + layout.MinorStep * Tolerance; ++k) {
    const int x = MapX(TScalePair::Primary, k * layout.MinorStep);
    painter.drawLine(x, y, x, y + MinorTick - 1);
  }
  for (const TScaleTick& tick : layout.Labelled) {
    const int x = MapX(TScalePair::Primary, tick.Value);
    painter.drawLine(x, y, x, y + MajorTick - 1);
    const int labelWidth = metrics.horizontalAdvance(tick.Label);
    painter.drawText(x - labelWidth / 2, y + MajorTick + LabelGap + metrics.ascent(), tick.Label);
  }
}

void TRChart::PaintVerticalScale(QPainter& painter, TScalePair pair) const {
  const TBounds& bounds = Bounds(pair, TAxis::Vertical);
  const TScaleLayout layout = TScaleLayout::For(bounds.Low, bounds.High, locale());
  const QFontMetrics metrics(font());
  const bool left = pair == TScalePair::Primary;
  const int x = left ? PlotArea().left() - 1 : PlotArea().right() + 1;
  const int outward = left ? -1 : 1;  // ticks and labels point away from the plot area
  painter.setPen(QPen(Qt::black, 0));
  for (double k = std::ceil(bounds.Low / layout.MinorStep - Tolerance);
       k * layout.MinorStep <= bounds.High + layout.MinorStep * Tolerance; ++k) {
    const int y = MapY(pair, k * layout.MinorStep);
    painter.drawLine(x + outward * (MinorTick - 1), y, x, y);
  }
  for (const TScaleTick& tick : layout.Labelled) {
    const int y = MapY(pair, tick.Value);
    painter.drawLine(x + outward * (MajorTick - 1), y, x, y);
    const int baseline = y + (metrics.ascent() - metrics.descent()) / 2;
    const int labelWidth = metrics.horizontalAdvance(tick.Label);
    const int labelLeft = left ? x - MajorTick - LabelGap - labelWidth : x + MajorTick + LabelGap;
    painter.drawText(labelLeft, baseline, tick.Label);
  }
  if (!left && !secondaryUnit_.isEmpty()) {
    // Above the scale, level with the caption.
    painter.drawText(x + MajorTick + LabelGap, PlotArea().top() - CaptionRise + metrics.ascent(),
                     secondaryUnit_);
  }
}

// Segments are drawn in batches: within a batch, all segments of one colour go to QPainter in one
// call, colour after colour in the order the colours first appear. Where segments overlap, the one
// added last must end on top, so a segment joins its colour's run only when none of the segments
// that will be drawn after that run comes near it; otherwise the batch is drawn and a new one
// begun. Two curves that cross each other thus still cross as they were added, at the price of a
// few short batches around the crossing.
void TRChart::PaintElements(QPainter& painter, std::size_t from) const {
  if (from >= elements_.size()) {
    return;
  }
  painter.setClipRect(PlotArea());
  struct TRun {
    QColor Color;
    std::vector<QLine> Lines;
    QRect Near;  // every pixel the lines may touch
  };
  std::vector<TRun> batch;
  const auto drawBatch = [&painter, &batch] {
    for (const TRun& run : batch) {
      painter.setPen(QPen(run.Color, 0));
      painter.drawLines(run.Lines.data(), static_cast<int>(run.Lines.size()));
    }
    batch.clear();
  };
  for (std::size_t i = from; i < elements_.size(); ++i) {
    const TChartElement& element = elements_[i];
    if (element.Kind != TChartElement::TKind::Segment) {
      continue;  // a pen move draws nothing
    }
    const QLine line(MapX(element.Scales, element.X1), MapY(element.Scales, element.Y1),
                     MapX(element.Scales, element.X2), MapY(element.Scales, element.Y2));
    const QRect near = QRect(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1);
    auto run = std::find_if(batch.begin(), batch.end(),
                            [&element](const TRun& r) { return r.Color == element.Color; });
    if (run != batch.end() && std::any_of(run + 1, batch.end(), [&near](const TRun& later) {
          return later.Near.intersects(near);
        })) {
      drawBatch();
      run = batch.end();
    }
    if (run == batch.end()) {
      batch.push_back({element.Color, {line}, near});
    } else {
      run->Lines.push_back(line);
      run->Near |= near;
    }
  }
  drawBatch();
}

}  // namespace segregation
