/*
 * Draws a line chart of values against thresholds from 0/8 to 8/8 and finds the point under the
 * pointer. SetSeries fixes the value scale, PlotArea cuts the plot out of the rectangle it is
 * given, and Place maps a threshold and a value into that plot. Paint, TextNear and PointPosition
 * all go through these two, so a hover is tested against the places where the dots are drawn. The
 * paint event hands Paint the widget's rectangle, and the tooltip event hands TextNear the
 * widget's size.
 */
#include "sweep_chart.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace segregation {
namespace {

// Counts the steps along the axis, not the marks: the scale has nine marks, 0 to 8.
constexpr int Thresholds = 8;  // 0/8 to 8/8
constexpr double HoverPixels = 8;
constexpr double LegendWidth = 160;  // "middle, 1600 agents" and its line

// A scale step of 1, 2 or 5 times a power of ten giving about five steps up to `span`.
double TidyStep(double span) {
  const double rough = span / 5;
  // The largest power of ten not above the rough step. A span of 7 gives a rough step of 1.4 and a
  // power of 1, and 2 is the first factor to reach 1.4. The span must be above zero for the
  // logarithm to be finite.
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) {
      return factor * power;
    }
  }
  // Reached when 5 falls short too: a span of 35 has a rough step of 7, so the step is 10.
  return 10 * power;
}

}  // namespace

TSweepChart::TSweepChart(const QString& title, const QString& axisTitle, QWidget* parent)
    : QWidget(parent), title_(title), axisTitle_(axisTitle) {
  setMouseTracking(true);
  // Paint fills its whole area with white, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSweepChart::SetSeries(std::vector<TSeries> series, double lowest, double highest) {
  series_ = std::move(series);
  lowest_ = lowest;
  // The floor keeps the span above zero for TidyStep when `highest` equals `lowest` or lies below
  // it.
  const double span = std::max(highest - lowest, 1e-9);
  const double step = TidyStep(span);
  // Whole steps counted from `lowest`: 0 to 7 has a step of 2, so the scale ends at 8.
  highest_ = lowest + std::ceil(span / step) * step;
  update();
}

void TSweepChart::SetNote(const QString& note) {
  note_ = note;
  update();
}

QRectF TSweepChart::PlotArea(const QRectF& area) const {
  // The margins hold the value labels on the left, the heading above, the legend on the right, and
  // the marks and axis title below. An area of 460 by 260 leaves a plot of 232 by 192.
  return area.adjusted(56, 28, -12 - LegendWidth, -40);
}

QPointF TSweepChart::Place(const QRectF& plot, double eighths, double value) const {
  const double x = plot.left() + plot.width() * eighths / Thresholds;
  // Measured up from the bottom because a painter's y grows downwards: lowest_ lands on the bottom
  // edge and highest_ on the top one.
  const double y = plot.bottom() - plot.height() * (value - lowest_) / (highest_ - lowest_);
  return {x, y};
}

void TSweepChart::Paint(QPainter& painter, const QRectF& area) const {
  painter.save();
  painter.fillRect(area, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF plot = PlotArea(area);
  const QFontMetricsF metrics(painter.font());

  painter.setPen(Qt::black);
  const QString heading = note_.isEmpty() ? title_ : title_ + "  (" + note_ + ")";
  painter.drawText(QRectF(area.left() + 8, area.top() + 4, area.width() - 16, 20),
                   Qt::AlignLeft | Qt::AlignVCenter, heading);

  // Axes, grid and scales.
  const double step = TidyStep(highest_ - lowest_);
  painter.setPen(QPen(QColor(225, 225, 225), 1));
  // Repeated adding can carry the last value slightly past highest_; the half step of slack still
  // draws it without letting in another.
  for (double value = lowest_; value <= highest_ + step / 2; value += step) {
    const QPointF at = Place(plot, 0, value);
    painter.drawLine(QPointF(plot.left(), at.y()), QPointF(plot.right(), at.y()));
  }
  painter.setPen(Qt::black);
  painter.drawRect(plot);
  for (double value = lowest_; value <= highest_ + step / 2; value += step) {
    const QPointF at = Place(plot, 0, value);
    painter.drawText(QRectF(area.left(), at.y() - 8, plot.left() - area.left() - 4, 16),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'g', 6));
  }
  for (int eighths = 0; eighths <= Thresholds; ++eighths) {
    const QPointF at = Place(plot, eighths, lowest_);
    painter.drawLine(at, at + QPointF(0, 4));
    painter.drawText(QRectF(at.x() - 20, plot.bottom() + 4, 40, 16), Qt::AlignCenter,
                     QString("%1/8").arg(eighths));
  }
  painter.drawText(QRectF(plot.left(), plot.bottom() + 20, plot.width(), 16), Qt::AlignCenter,
                   QStringLiteral("threshold"));
  painter.save();
  // With the origin moved to the middle of the left edge and turned, the title reads upwards; its
  // rectangle is centred on that origin and as long as the plot is high.
  painter.translate(area.left() + 12, plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-plot.height() / 2, -10, plot.height(), 20), Qt::AlignCenter,
                   axisTitle_);
  painter.restore();

  // Bands first, then the lines and points over them.
  painter.setClipRect(plot.adjusted(-4, -4, 4, 4));
  for (const TSeries& series : series_) {
    // One point encloses no area, and front() needs at least one.
    if (series.Points.size() < 2) {
      continue;
    }
    QPainterPath band;
    band.moveTo(Place(plot, series.Points.front().ThresholdEighths, series.Points.front().High));
    for (const TPoint& point : series.Points) {
      band.lineTo(Place(plot, point.ThresholdEighths, point.High));
    }
    // Back along the low values from the last point to the first, so that the outline runs round
    // the band instead of crossing itself.
    for (auto point = series.Points.rbegin(); point != series.Points.rend(); ++point) {
      band.lineTo(Place(plot, point->ThresholdEighths, point->Low));
    }
    band.closeSubpath();
    QColor fill = series.Colour;
    fill.setAlpha(45);
    painter.fillPath(band, fill);
  }
  for (const TSeries& series : series_) {
    QPen pen(series.Colour, 2, series.Dashed ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(pen);
    for (std::size_t i = 1; i < series.Points.size(); ++i) {
      painter.drawLine(Place(plot, series.Points[i - 1].ThresholdEighths, series.Points[i - 1].Middle),
                       Place(plot, series.Points[i].ThresholdEighths, series.Points[i].Middle));
    }
    // A thin solid pen, or a dashed series would give its dots broken outlines.
    painter.setPen(QPen(series.Colour, 1));
    painter.setBrush(series.Colour);
    for (const TPoint& point : series.Points) {
      const QPointF at = Place(plot, point.ThresholdEighths, point.Middle);
      // A lone point's spread, where no band can be drawn: a bar from low to high.
      if (series.Points.size() == 1) {
        painter.drawLine(Place(plot, point.ThresholdEighths, point.Low),
                         Place(plot, point.ThresholdEighths, point.High));
      }
      // The clip reaches 4 pixels beyond the plot, so a dot of radius 3 centred on its edge is
      // drawn whole.
      painter.drawEllipse(at, 3, 3);
    }
    painter.setBrush(Qt::NoBrush);
  }
  painter.setClipping(false);

  // The legend, right of the plot.
  double y = plot.top();
  for (const TSeries& series : series_) {
    painter.setPen(QPen(series.Colour, 2, series.Dashed ? Qt::DashLine : Qt::SolidLine));
    painter.drawLine(QPointF(plot.right() + 10, y + 8), QPointF(plot.right() + 30, y + 8));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(plot.right() + 34, y, area.right() - plot.right() - 36, 16),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(series.Name, Qt::ElideRight,
                                        area.right() - plot.right() - 36));
    y += 18;
    // Entries that would start below the plot are left out: a plot 192 high has room for 11.
    if (y > plot.bottom()) {
      break;
    }
  }
  painter.restore();
}

std::optional<QString> TSweepChart::TextNear(const QPointF& position, const QSizeF& size) const {
  const QRectF plot = PlotArea(QRectF(QPointF(0, 0), size));
  std::optional<QString> nearest;
  double best = HoverPixels;
  for (const TSeries& series : series_) {
    for (const TPoint& point : series.Points) {
      const QPointF at = Place(plot, point.ThresholdEighths, point.Middle);
      const double distance = std::hypot(at.x() - position.x(), at.y() - position.y());
      // `best` shrinks with every hit; at equal distances the later point wins, which is also the
      // one painted on top.
      if (distance <= best) {
        best = distance;
        nearest = series.Name + "\n" + point.Text;
      }
    }
  }
  return nearest;
}

QPointF TSweepChart::PointPosition(const TSeries&, const TPoint& point, const QSizeF& size) const {
  return Place(PlotArea(QRectF(QPointF(0, 0), size)), point.ThresholdEighths, point.Middle);
}

void TSweepChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, rect());
}

bool TSweepChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (const auto text = TextNear(help->pos(), size())) {
      QToolTip::showText(help->globalPos(), *text, this);
    } else {
      // Takes down a tip left over from a point the pointer has moved away from.
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace segregation
