#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <vector>

#include "canvas.h"
#include "repaint_pacer.h"

namespace segregation {

// How a drawing surface puts shapes on its picture. Both give exactly the same pixels.
enum class TShapeDrawing {
  // Rectangles and ellipses with a one-pixel outline are written straight into the picture's
  // rows, ellipses from the pixel pattern QPainter gives their box; wider outlines go to QPainter.
  Direct,
  // Every shape through QPainter's shape calls.
  Painter,
};

// The drawing surface: a persistent picture, white until drawn on, that cells and agents draw
// themselves on. Shapes cover exactly the pixels left <= x < right, top <= y < bottom, outline
// included, without antialiasing; pen widths 0 and 1 both draw one-pixel lines.
class TImageCanvas final : public TCanvas {
 public:
  explicit TImageCanvas(QSize size, TShapeDrawing drawing = TShapeDrawing::Direct);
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

  // For a screen with more than one device pixel to a picture pixel: every shape from now on is
  // also drawn, sharp, on a second picture at the screen's own pixels, which starts as the picture
  // enlarged. At a ratio of 1 or less there is no second picture.
  void SetDevicePixelRatio(qreal ratio);
  qreal DevicePixelRatio() const { return fine_.isNull() ? 1.0 : ratio_; }
  // The picture at device pixels, null at a ratio of 1. Its own ratio is 1: pixel (x, y) is
  // device pixel (x, y).
  const QImage& FineImage() const;

 private:
  // A run of pixels in one row of a shape, relative to the shape's top-left corner.
  struct TSpan {
    int Dx = 0;
    int Dy = 0;
    int Length = 0;
    bool Outline = false;  // in the pen's colour, else in the brush's
  };
  // The pixels QPainter gives an ellipse with a one-pixel outline in a box of this size.
  struct TEllipsePattern {
    int Width = 0;
    int Height = 0;
    std::vector<TSpan> ByColour;  // outline and inside apart, row by row
    std::vector<TSpan> Whole;     // every pixel, whatever its colour, row by row
    int Reach = 0;                // how far the pixels reach outside the box
  };

  // The shape's style set on the surface directly, then its shape: one call through the
  // interface rather than four.
  void DrawShape(const TShape& shape) override;

  bool Direct() const { return drawing_ == TShapeDrawing::Direct && penWidth_ <= 1; }
  void PaintRectangle(int left, int top, int right, int bottom);
  void PaintEllipse(int left, int top, int right, int bottom);
  void WriteRectangle(int left, int top, int right, int bottom);
  void WriteEllipse(int left, int top, int right, int bottom);
  // The pattern of an ellipse in a box of this size; none for boxes too large to keep.
  const TEllipsePattern* EllipsePattern(int width, int height);
  // Whether the pixels left <= x < right, top <= y < bottom all lie on the picture.
  bool OnPicture(int left, int top, int right, int bottom) const {
    return left >= 0 && top >= 0 && right <= width_ && bottom <= height_;
  }
  // The first pixel of row y, for writing.
  QRgb* Row(int y) {
    if (pixels_ == nullptr) {
      FetchPixels();
    }
    return reinterpret_cast<QRgb*>(pixels_ + y * stride_);
  }
  // A shared picture is copied here, before the first write.
  void FetchPixels();

  // The painter stays open across drawings and is closed whenever the picture is read.
  QPainter& Painter();
  void EndPainting() const;
  QPen OutlinePen() const;
  // The bounding box of a shape with its outline, clipped to the picture.
  QRect Covered(int left, int top, int right, int bottom) const;
  void Changed(const QRect& rect);
  // The picture's edge x or y on the device picture.
  int Fine(int edge) const { return qRound(edge * ratio_); }
  QPainter& FinePainter();
  // The width of a one-pixel outline at device pixels: as near the picture's as whole device
  // pixels allow, so that the grid keeps its weight.
  int FineOutline() const;
  void PaintFineRectangle(int left, int top, int right, int bottom);
  void PaintFineEllipse(int left, int top, int right, int bottom);

  QImage image_;
  int width_;
  int height_;
  std::ptrdiff_t stride_;  // bytes from one row to the next
  // The picture's pixels for writing; fetched again after the picture was read, since it may
  // have been shared since.
  mutable uchar* pixels_ = nullptr;
  mutable QPainter painter_;
  TShapeDrawing drawing_;
  int penWidth_ = 1;
  QRgb pen_ = qRgb(0, 0, 0);
  QRgb brush_ = qRgb(255, 255, 255);
  std::vector<TEllipsePattern> ellipses_;  // by box size, as they were first drawn
  std::function<void(const QRect&)> changed_;
  qreal ratio_ = 1.0;
  bool hasFine_ = false;          // the one test the drawings make at a ratio of 1
  QImage fine_;                   // null at a ratio of 1
  mutable QPainter finePainter_;  // open across drawings, closed whenever fine_ is read
};

// Holds the drawing surface and shows it from its top-left corner, following every drawing on it:
// a drawing asks for a repaint of the whole view, which its window's pacer lets come at most once
// per screen frame, so that the view always shows the surface as a whole step has left it. The
// surface lives and dies with the view.
class TImageView final : public QWidget {
 public:
  TImageView(QSize surfaceSize, QWidget* parent);
  ~TImageView() override;
  TImageView(const TImageView&) = delete;
  TImageView& operator=(const TImageView&) = delete;

  TImageCanvas& Surface() { return canvas_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TImageCanvas canvas_;
  TRepaintRequest repaint_;
};

}  // namespace segregation
