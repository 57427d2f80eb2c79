#include "image_canvas.h"

#include <QPaintEvent>
#include <utility>

namespace segregation {
namespace {

QColor ToQColor(TColor color) {
  return {color.R, color.G, color.B};
}

}  // namespace

TImageCanvas::TImageCanvas(QSize size) : image_(size, QImage::Format_RGB32) {
  image_.fill(Qt::white);
}

TImageCanvas::~TImageCanvas() {
  EndPainting();
}

void TImageCanvas::SetPenWidth(int width) {
  penWidth_ = width;
}
void TImageCanvas::SetPenColor(TColor color) {
  pen_ = ToQColor(color);
}
void TImageCanvas::SetBrushColor(TColor color) {
  brush_ = ToQColor(color);
}

QPainter& TImageCanvas::Painter() {
  if (!painter_.isActive()) {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
  }
  return painter_;
}

void TImageCanvas::EndPainting() const {
  if (painter_.isActive()) {
    painter_.end();
  }
}

const QImage& TImageCanvas::Image() const {
  EndPainting();
  return image_;
}

void TImageCanvas::SetChangeListener(std::function<void(const QRect&)> listener) {
  changed_ = std::move(listener);
}

QPen TImageCanvas::OutlinePen() const {
  // Width 0 is Qt's one-pixel cosmetic pen; a wider pen is centred on the outline.
  return QPen(pen_, penWidth_ <= 1 ? 0 : penWidth_);
}

QRect TImageCanvas::Covered(int left, int top, int right, int bottom) const {
  const int spill = penWidth_ <= 1 ? 0 : penWidth_ / 2 + 1;
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
      .adjusted(-spill, -spill, spill, spill)
      .intersected(image_.rect());
}

void TImageCanvas::Changed(const QRect& rect) {
  if (changed_ && !rect.isEmpty()) {
    changed_(rect);
  }
}

// QPainter's outlined shapes cover their rectangle's right and bottom edges as well, so each shape
// is given one pixel less in width and height than its exclusive edges span.

void TImageCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) {
    return;
  }
  QPainter& painter = Painter();
  if (penWidth_ <= 1 && (right - left <= 2 || bottom - top <= 2)) {
    // No room inside the outline: the outline is all there is.
    painter.fillRect(QRect(left, top, right - left, bottom - top), pen_);
  } else {
    painter.setPen(OutlinePen());
    painter.setBrush(brush_);
    painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
  }
  Changed(Covered(left, top, right, bottom));
}

void TImageCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) {
    return;
  }
  QPainter& painter = Painter();
  painter.setPen(OutlinePen());
  painter.setBrush(brush_);
  painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
  Changed(Covered(left, top, right, bottom));
}

TImageView::TImageView(TImageCanvas& canvas, QWidget* parent)
    : QWidget(parent), canvas_(canvas), pacer_(*this) {
  // Every paint covers its whole rectangle with the picture: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  canvas_.SetChangeListener([this](const QRect& rect) { pacer_.MarkDirty(rect); });
}

TImageView::~TImageView() {
  canvas_.SetChangeListener(nullptr);
}

void TImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& image = canvas_.Image();
  const QRect area = event->rect();
  painter.drawImage(area.topLeft(), image, area);
  // Should the view ever outgrow the picture, the rest stays white like an undrawn picture.
  for (const QRect& rest : QRegion(area) - QRegion(image.rect())) {
    painter.fillRect(rest, Qt::white);
  }
}

}  // namespace segregation
