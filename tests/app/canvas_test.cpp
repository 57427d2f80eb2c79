// How shapes reach a drawing surface: whole to a surface that draws them, as a count to one
// that only counts them.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "recording_canvas.h"

namespace segregation {
namespace {

using test::TRecordingCanvas;

// A recording surface that also notes every shape it is handed whole.
class TShapeNotingCanvas : public TRecordingCanvas {
 public:
  std::vector<segregation::TShape> Shapes;

 protected:
  void DrawShape(const segregation::TShape& shape) override {
    Shapes.push_back(shape);
    TRecordingCanvas::DrawShape(shape);
  }
};

// The style and box of shape i of seven, rectangles at even i and ellipses at odd i.
TShapeStyle StyleOf(int i) {
  return {i % 3, Grey(10 * i), Grey(200 - i)};
}
bool IsRectangle(int i) {
  return i % 2 == 0;
}
std::array<int, 4> BoxOf(int i) {
  return IsRectangle(i) ? std::array{i, 2 * i, i + 10, 2 * i + 10}
                        : std::array{i, 3 * i, i + 6, 3 * i + 6};
}

void DrawSeven(TCanvas& canvas) {
  for (int i = 0; i < 7; ++i) {
    const auto [left, top, right, bottom] = BoxOf(i);
    if (IsRectangle(i)) {
      canvas.DrawRectangle(StyleOf(i), left, top, right, bottom);
    } else {
      canvas.DrawEllipse(StyleOf(i), left, top, right, bottom);
    }
  }
}

TEST(Canvas, EachShapeReachesTheSurfaceOnceAsItsStyleAndShapeCalls) {
  TShapeNotingCanvas canvas;
  DrawSeven(canvas);
  ASSERT_EQ(canvas.Shapes.size(), 7u);
  ASSERT_EQ(canvas.Drawings.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    const auto& drawn = canvas.Drawings[static_cast<std::size_t>(i)];
    const auto [left, top, right, bottom] = BoxOf(i);
    EXPECT_EQ(drawn.Shape, IsRectangle(i) ? TRecordingCanvas::TShape::Rectangle
                                          : TRecordingCanvas::TShape::Ellipse)
        << i;
    EXPECT_EQ((std::array{drawn.Left, drawn.Top, drawn.Right, drawn.Bottom}),
              (std::array{left, top, right, bottom}))
        << i;
    EXPECT_EQ(drawn.PenWidth, StyleOf(i).PenWidth) << i;
    EXPECT_EQ(drawn.Pen, StyleOf(i).Pen) << i;
    EXPECT_EQ(drawn.Brush, StyleOf(i).Brush) << i;
  }
}

}  // namespace
}  // namespace segregation
