#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>

#include "canvas.h"
#include "repaint_pacer.h"

namespace segregation {

// The drawing surface: a persistent picture, white until drawn on, that cells and agents draw
// themselves on. Shapes cover exactly the pixels left <= x < right, top <= y < bottom, outline
// included, without antialiasing; pen widths 0 and 1 both draw one-pixel lines.
class TImageCanvas final : public TCanvas {
 public:
  explicit TImageCanvas(QSize size);
  ~TImageCanvas() override;
  TImageCanvas(const TImageCanvas&) = delete;
  TImageCanvas& operator=(const TImageCanvas&) = delete;

  void SetPenWidth(int width) override;
  void SetPenColor(TColor color) override;
  void SetBrushColor(TColor color) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void Ellipse(int left, int top, int right, int bottom) override;

  // The picture as drawn so far.
  const QImage& Image() const;
  QSize Size() const { return image_.size(); }

  // Told the rectangle of pixels each drawing may have changed.
  void SetChangeListener(std::function<void(const QRect&)> listener);

 private:
  // The painter stays open across drawings and is closed whenever the picture is read.
  QPainter& Painter();
  void EndPainting() const;
  QPen OutlinePen() const;
  // The bounding box of a shape with its outline, clipped to the picture.
  QRect Covered(int left, int top, int right, int bottom) const;
  void Changed(const QRect& rect);

  QImage image_;
  mutable QPainter painter_;
  int penWidth_ = 1;
  QColor pen_ = Qt::black;
  QColor brush_ = Qt::white;
  std::function<void(const QRect&)> changed_;
};

// Shows the drawing surface from its top-left corner and follows every drawing on it, repainting
// at most once per screen frame.
class TImageView final : public QWidget {
 public:
  TImageView(TImageCanvas& canvas, QWidget* parent);
  ~TImageView() override;
  TImageView(const TImageView&) = delete;
  TImageView& operator=(const TImageView&) = delete;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TImageCanvas& canvas_;
  TRepaintPacer pacer_;
};

}  // namespace segregation
