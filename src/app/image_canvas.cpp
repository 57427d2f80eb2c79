#include "image_canvas.h"

#include <QPaintEvent>
#include <QShowEvent>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace segregation {
namespace {

QRgb ToRgb(TColor color) {
  return qRgb(color.R, color.G, color.B);
}

// Width 0 is Qt's one-pixel cosmetic pen; a wider pen is centred on the outline.
QPen OutlinePen(QRgb color, int width) {
  return QPen(QColor(color), width <= 1 ? 0 : width);
}

// QPainter's outlined shapes cover their rectangle's right and bottom edges as well, so each shape
// is given one pixel less in width and height than its exclusive edges span.
QRect OutlinedBox(int left, int top, int right, int bottom) {
  return {left, top, right - left - 1, bottom - top - 1};
}

void PaintEllipseWith(QPainter& painter, int left, int top, int right, int bottom, QRgb pen,
                      QRgb brush, int penWidth) {
  painter.setPen(OutlinePen(pen, penWidth));
  painter.setBrush(QColor(brush));
  painter.drawEllipse(OutlinedBox(left, top, right, bottom));
}

// Ellipse patterns are kept for boxes up to this edge, and for this many box sizes; others are
// painted.
constexpr int MaxPatternEdge = 64;
constexpr std::size_t MaxPatterns = 16;

}  // namespace

TImageCanvas::TImageCanvas(QSize size, TShapeDrawing drawing)
    : image_(size, QImage::Format_RGB32),
      width_(image_.width()),
      height_(image_.height()),
      stride_(image_.bytesPerLine()),
      drawing_(drawing) {
  image_.fill(Qt::white);
}

TImageCanvas::~TImageCanvas() {
  EndPainting();
  if (finePainter_.isActive()) {
    finePainter_.end();
  }
}

void TImageCanvas::SetPenWidth(int width) {
  penWidth_ = width;
}
void TImageCanvas::SetPenColor(TColor color) {
  pen_ = ToRgb(color);
}
void TImageCanvas::SetBrushColor(TColor color) {
  brush_ = ToRgb(color);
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
  pixels_ = nullptr;
  return image_;
}

void TImageCanvas::SetDevicePixelRatio(qreal ratio) {
  if (hasFine_ && ratio == ratio_) {
    return;
  }
  if (finePainter_.isActive()) {
    finePainter_.end();
  }
  if (ratio <= 1.0) {
    ratio_ = 1.0;
    hasFine_ = false;
    fine_ = QImage();
    return;
  }
  ratio_ = ratio;
  hasFine_ = true;
  const QSize fineSize(static_cast<int>(std::ceil(width_ * ratio)),
                       static_cast<int>(std::ceil(height_ * ratio)));
  // What was drawn before has no sharper picture than its enlargement; the next drawing of each
  // cell and disc replaces it.
  fine_ = Image()
              .scaled(fineSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)
              .convertToFormat(QImage::Format_RGB32);
}

const QImage& TImageCanvas::FineImage() const {
  if (finePainter_.isActive()) {
    finePainter_.end();
  }
  return fine_;
}

QPainter& TImageCanvas::FinePainter() {
  if (!finePainter_.isActive()) {
    finePainter_.begin(&fine_);
  }
  return finePainter_;
}

int TImageCanvas::FineOutline() const {
  if (penWidth_ <= 1) {
    return std::max(1, static_cast<int>(ratio_));
  }
  return std::max(1, qRound(penWidth_ * ratio_));
}

void TImageCanvas::SetChangeListener(std::function<void(const QRect&)> listener) {
  changed_ = std::move(listener);
}

QPen TImageCanvas::OutlinePen() const {
  return segregation::OutlinePen(pen_, penWidth_);
}

QRect TImageCanvas::Covered(int left, int top, int right, int bottom) const {
  const int spill = penWidth_ <= 1 ? 0 : penWidth_ / 2 + 1;
  const int coveredLeft = std::max(left - spill, 0);
  const int coveredTop = std::max(top - spill, 0);
  const int coveredRight = std::min(right + spill, width_);
  const int coveredBottom = std::min(bottom + spill, height_);
  if (coveredLeft >= coveredRight || coveredTop >= coveredBottom) {
    return {};
  }
  return {coveredLeft, coveredTop, coveredRight - coveredLeft, coveredBottom - coveredTop};
}

void TImageCanvas::Changed(const QRect& rect) {
  if (changed_ && !rect.isEmpty()) {
    changed_(rect);
  }
}

void TImageCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) {
    return;
  }
  if (Direct()) {
    WriteRectangle(left, top, right, bottom);
  } else {
    PaintRectangle(left, top, right, bottom);
  }
  if (hasFine_) [[unlikely]] {
    PaintFineRectangle(left, top, right, bottom);
  }
  Changed(Covered(left, top, right, bottom));
}

void TImageCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) {
    return;
  }
  if (Direct()) {
    WriteEllipse(left, top, right, bottom);
  } else {
    PaintEllipse(left, top, right, bottom);
  }
  if (hasFine_) [[unlikely]] {
    PaintFineEllipse(left, top, right, bottom);
  }
  Changed(Covered(left, top, right, bottom));
}

void TImageCanvas::DrawShape(const TShape& shape) {
  penWidth_ = shape.Style.PenWidth;
  pen_ = ToRgb(shape.Style.Pen);
  brush_ = ToRgb(shape.Style.Brush);
  if (shape.Kind == TShape::TKind::Rectangle) {
    Rectangle(shape.Left, shape.Top, shape.Right, shape.Bottom);
  } else {
    Ellipse(shape.Left, shape.Top, shape.Right, shape.Bottom);
  }
}

// --- Through QPainter ----------------------------------------------------------------------------

void TImageCanvas::PaintRectangle(int left, int top, int right, int bottom) {
  QPainter& painter = Painter();
  if (penWidth_ <= 1 && (right - left <= 2 || bottom - top <= 2)) {
    // No room inside the outline: the outline is all there is.
    painter.fillRect(QRect(left, top, right - left, bottom - top), QColor(pen_));
  } else {
    painter.setPen(OutlinePen());
    painter.setBrush(QColor(brush_));
    painter.drawRect(OutlinedBox(left, top, right, bottom));
  }
}

void TImageCanvas::PaintEllipse(int left, int top, int right, int bottom) {
  PaintEllipseWith(Painter(), left, top, right, bottom, pen_, brush_, penWidth_);
}

// --- At device pixels
// ----------------------------------------------------------------------------- Each edge of the
// picture goes to the nearest device pixel edge, so that neighbouring shapes meet as they do on the
// picture. Wider pens keep their outline inside the box here.

void TImageCanvas::PaintFineRectangle(int left, int top, int right, int bottom) {
  QPainter& painter = FinePainter();
  const QRect box(QPoint(Fine(left), Fine(top)), QPoint(Fine(right) - 1, Fine(bottom) - 1));
  painter.fillRect(box, QColor(pen_));
  const int outline = FineOutline();
  if (right - left > 2 && bottom - top > 2) {
    const QRect inside = box.adjusted(outline, outline, -outline, -outline);
    if (inside.isValid()) {
      painter.fillRect(inside, QColor(brush_));
    }
  }
}

// Discs are smoothed at their edge: with several device pixels to a picture pixel they look round.
void TImageCanvas::PaintFineEllipse(int left, int top, int right, int bottom) {
  QPainter& painter = FinePainter();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  const QRectF box(QPointF(Fine(left), Fine(top)), QPointF(Fine(right), Fine(bottom)));
  painter.setBrush(QColor(pen_));
  painter.drawEllipse(box);
  const qreal outline = FineOutline();
  if (brush_ != pen_ && box.width() > 2 * outline && box.height() > 2 * outline) {
    painter.setBrush(QColor(brush_));
    painter.drawEllipse(box.adjusted(outline, outline, -outline, -outline));
  }
}

// --- Straight into the picture's rows ------------------------------------------------------------
// The world draws about a thousand small shapes a step; QPainter spends about a microsecond
// on each, setting up pen, brush and rasteriser. A one-pixel outline needs none of that: the
// pixels are known, and are written directly. A shape reaching past the picture's edge is left to
// QPainter, whose clipping drops some outline pixels along the edge.

void TImageCanvas::FetchPixels() {
  pixels_ = image_.bits();
}

// The outline is the rectangle's first and last rows and columns; the brush fills the rest.
void TImageCanvas::WriteRectangle(int left, int top, int right, int bottom) {
  if (!OnPicture(left, top, right, bottom)) {
    PaintRectangle(left, top, right, bottom);
    return;
  }
  const int width = right - left;
  std::fill_n(Row(top) + left, width, pen_);
  for (int y = top + 1; y < bottom - 1; ++y) {
    QRgb* const pixels = Row(y) + left;
    pixels[0] = pen_;
    std::fill_n(pixels + 1, std::max(0, width - 2), brush_);
    pixels[width - 1] = pen_;
  }
  if (bottom - 1 > top) {
    std::fill_n(Row(bottom - 1) + left, width, pen_);
  }
}

void TImageCanvas::WriteEllipse(int left, int top, int right, int bottom) {
  const TEllipsePattern* pattern = EllipsePattern(right - left, bottom - top);
  if (pattern == nullptr || !OnPicture(left - pattern->Reach, top - pattern->Reach,
                                       right + pattern->Reach, bottom + pattern->Reach)) {
    PaintEllipse(left, top, right, bottom);
    return;
  }
  const bool oneColour = pen_ == brush_;
  for (const TSpan& span : oneColour ? pattern->Whole : pattern->ByColour) {
    std::fill_n(Row(top + span.Dy) + left + span.Dx, span.Length,
                oneColour || span.Outline ? pen_ : brush_);
  }
}

// The pattern is taken from QPainter itself: the ellipse is painted once, with the outline and the
// inside in two marker colours, onto a small picture with a margin around the box.
const TImageCanvas::TEllipsePattern* TImageCanvas::EllipsePattern(int width, int height) {
  for (const TEllipsePattern& pattern : ellipses_) {
    if (pattern.Width == width && pattern.Height == height) {
      return &pattern;
    }
  }
  if (width > MaxPatternEdge || height > MaxPatternEdge || ellipses_.size() == MaxPatterns) {
    return nullptr;
  }
  constexpr int Margin = 2;
  constexpr QRgb Untouched = qRgb(0, 255, 0);
  constexpr QRgb Outline = qRgb(255, 0, 0);
  constexpr QRgb Inside = qRgb(0, 0, 255);
  QImage sample(width + 2 * Margin, height + 2 * Margin, QImage::Format_RGB32);
  sample.fill(Untouched);
  {
    QPainter painter(&sample);
    painter.setRenderHint(QPainter::Antialiasing, false);
    PaintEllipseWith(painter, Margin, Margin, Margin + width, Margin + height, Outline, Inside,
                     penWidth_);
  }
  TEllipsePattern pattern;
  pattern.Width = width;
  pattern.Height = height;
  for (int y = 0; y < sample.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(sample.constScanLine(y));
    for (int x = 0; x < sample.width(); ++x) {
      const QRgb pixel = row[x] | 0xFF000000u;
      if (pixel == Untouched) {
        continue;
      }
      if (pixel != Outline && pixel != Inside) {
        return nullptr;  // not a plain two-colour pattern: leave such ellipses to the painter
      }
      if (x < Margin || y < Margin || x >= Margin + width || y >= Margin + height) {
        pattern.Reach = Margin;
      }
      const TSpan pixelSpan{x - Margin, y - Margin, 1, pixel == Outline};
      for (std::vector<TSpan>* spans : {&pattern.ByColour, &pattern.Whole}) {
        const bool joins = !spans->empty() && spans->back().Dy == pixelSpan.Dy &&
                           spans->back().Dx + spans->back().Length == pixelSpan.Dx &&
                           (spans == &pattern.Whole || spans->back().Outline == pixelSpan.Outline);
        if (joins) {
          ++spans->back().Length;
        } else {
          spans->push_back(pixelSpan);
        }
      }
    }
  }
  ellipses_.push_back(std::move(pattern));
  return &ellipses_.back();
}

TImageView::TImageView(QSize surfaceSize, QWidget* parent)
    : QWidget(parent), canvas_(surfaceSize), repaint_(*this) {
  // Every paint covers its whole rectangle with the picture: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  canvas_.SetChangeListener([this](const QRect& /*rect*/) { repaint_.MarkDirty(); });
  canvas_.SetDevicePixelRatio(devicePixelRatioF());
}

void TImageView::showEvent(QShowEvent* event) {
  canvas_.SetDevicePixelRatio(devicePixelRatioF());
  QWidget::showEvent(event);
}

bool TImageView::event(QEvent* event) {
  if (event->type() == QEvent::ScreenChangeInternal) {
    canvas_.SetDevicePixelRatio(devicePixelRatioF());
  }
  return QWidget::event(event);
}

TImageView::~TImageView() {
  canvas_.SetChangeListener(nullptr);
}

void TImageView::paintEvent(QPaintEvent* event) {
  repaint_.Painted();
  QPainter painter(this);
  const QImage& image = canvas_.Image();
  const QRect area = event->rect();
  const qreal ratio = canvas_.DevicePixelRatio();
  if (ratio > 1.0) {
    // Shown at the screen's own pixels: the target in the view's pixels maps the device picture
    // one to one onto the device.
    const QImage& fine = canvas_.FineImage();
    painter.drawImage(QRectF(0, 0, fine.width() / ratio, fine.height() / ratio), fine,
                      QRectF(fine.rect()));
  } else {
    painter.drawImage(area.topLeft(), image, area);
  }
  // Should the view ever outgrow the picture, the rest stays white like an undrawn picture.
  for (const QRect& rest : QRegion(area) - QRegion(image.rect())) {
    painter.fillRect(rest, Qt::white);
  }
}

}  // namespace segregation
