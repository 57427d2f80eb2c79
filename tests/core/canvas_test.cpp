// How shapes reach a drawing surface: one at a time, or queued and handed over in batches.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "null_canvas.h"
#include "recording_window.h"

namespace segregation {
namespace {

using test::TRecordingCanvas;

// A recording surface that also notes the size of every batch it is handed.
class TBatchRecordingCanvas : public TRecordingCanvas {
 public:
  using TRecordingCanvas::TRecordingCanvas;
  std::vector<std::size_t> Batches;

 protected:
  void DrawShapes(std::span<const segregation::TShape> shapes) override {
    Batches.push_back(shapes.size());
    TRecordingCanvas::DrawShapes(shapes);
  }
};

// Seven shapes of both kinds, each with a style and box of its own.
void DrawSeven(TCanvas& canvas) {
  for (int i = 0; i < 7; ++i) {
    const TShapeStyle style{i % 3, Grey(10 * i), Grey(200 - i)};
    if (i % 2 == 0) {
      canvas.DrawRectangle(style, i, 2 * i, i + 10, 2 * i + 10);
    } else {
      canvas.DrawEllipse(style, i, 3 * i, i + 6, 3 * i + 6);
    }
  }
}

bool SameDrawings(const TRecordingCanvas& a, const TRecordingCanvas& b) {
  if (a.Drawings.size() != b.Drawings.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.Drawings.size(); ++i) {
    const auto& x = a.Drawings[i];
    const auto& y = b.Drawings[i];
    if (x.Shape != y.Shape || x.Left != y.Left || x.Top != y.Top || x.Right != y.Right ||
        x.Bottom != y.Bottom || x.PenWidth != y.PenWidth || x.Pen != y.Pen || x.Brush != y.Brush) {
      return false;
    }
  }
  return true;
}

TEST(Canvas, QueuedShapesReachTheSurfaceInOrderInFullBatchesAndAtAFlush) {
  TRecordingCanvas oneByOne;
  DrawSeven(oneByOne);
  ASSERT_EQ(oneByOne.Drawings.size(), 7u);

  TBatchRecordingCanvas batched(3);
  DrawSeven(batched);
  EXPECT_EQ(batched.Batches, (std::vector<std::size_t>{3, 3}));
  EXPECT_EQ(batched.Drawings.size(), 6u) << "the seventh shape waits for the queue to fill";
  batched.Flush();
  EXPECT_EQ(batched.Batches, (std::vector<std::size_t>{3, 3, 1}));
  EXPECT_TRUE(SameDrawings(batched, oneByOne)) << "the same calls in the same order";
}

TEST(Canvas, NullSurfaceCountsEveryShape) {
  TNullCanvas canvas;
  DrawSeven(canvas);
  EXPECT_EQ(canvas.Shapes(), 7);
  for (int i = 0; i < 600; ++i) {
    DrawSeven(canvas);
  }
  canvas.Rectangle(0, 0, 1, 1);
  canvas.Ellipse(0, 0, 1, 1);
  EXPECT_EQ(canvas.Shapes(), 7 + 600 * 7 + 2);
}

}  // namespace
}  // namespace segregation
