#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QPainter;

namespace segregation {

// A measure of a sweep against the threshold (0/8 to 8/8): a line per series (a centre mode and
// an agent count) through the middle values, with the band between the lower and upper values
// around it. Hovering near a point shows its text.
class TSweepChart final : public QWidget {
 public:
  struct TPoint {
    int ThresholdEighths = 0;
    double Middle = 0;
    double Low = 0;
    double High = 0;
    QString Text;  // shown on hover
  };
  struct TSeries {
    QString Name;
    QColor Colour;
    bool Dashed = false;
    std::vector<TPoint> Points;  // ascending thresholds
  };

  TSweepChart(const QString& title, const QString& axisTitle, QWidget* parent = nullptr);

  // The series to draw, between `lowest` and at least `highest` on the value axis (rounded up
  // to a tidy scale); a note after the title, such as "partial".
  void SetSeries(std::vector<TSeries> series, double lowest, double highest);
  void SetNote(const QString& note);
  const std::vector<TSeries>& Series() const { return series_; }
  QString Title() const { return title_; }

  // Draws the chart into `area` of a painter: the widget's own look, for pictures and files.
  void Paint(QPainter& painter, const QRectF& area) const;
  // The text of the point drawn nearest `position` within a few pixels, in a chart of `size`.
  std::optional<QString> TextNear(const QPointF& position, const QSizeF& size) const;
  // Where a point of a series is drawn in a chart of `size`.
  QPointF PointPosition(const TSeries& series, const TPoint& point, const QSizeF& size) const;

  QSize sizeHint() const override { return {460, 260}; }
  QSize minimumSizeHint() const override { return {240, 160}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRectF PlotArea(const QRectF& area) const;
  QPointF Place(const QRectF& plot, double eighths, double value) const;

  QString title_;
  QString axisTitle_;
  QString note_;
  std::vector<TSeries> series_;
  double lowest_ = 0;
  double highest_ = 1;
};

}  // namespace segregation
