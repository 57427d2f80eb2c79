// What the view asks of the drawing surface for a cell and an agent, and how big the grid is.
#include <gtest/gtest.h>

#include "cell_P.h"
#include "grid_view.h"
#include "recording_canvas.h"

namespace segregation {
namespace {

using test::TRecordingCanvas;
using TShape = TRecordingCanvas::TShape;

struct TCellCase {
  const char* Name;
  bool IsCenter;
  TColor ExpectedFill;
};

void PrintTo(const TCellCase& c, std::ostream* os) {
  *os << c.Name;
}

class CellDrawing : public ::testing::TestWithParam<TCellCase> {};

TEST_P(CellDrawing, DrawsAnOutlinedSquareOfItsTenPixels) {
  TCell cell;
  cell.IsCenter = GetParam().IsCenter;
  cell.Occupied = true;  // occupancy does not change the cell's square
  TRecordingCanvas canvas;
  grid_view::DrawCell(canvas, cell, 3, 7);
  ASSERT_EQ(canvas.Drawings.size(), 1u);
  const auto& d = canvas.Drawings[0];
  EXPECT_EQ(d.Shape, TShape::Rectangle);
  EXPECT_EQ(d.Left, 30);
  EXPECT_EQ(d.Top, 70);
  EXPECT_EQ(d.Right, 40);
  EXPECT_EQ(d.Bottom, 80);
  EXPECT_EQ(d.PenWidth, 0);
  EXPECT_EQ(d.Pen, clGray);
  EXPECT_EQ(d.Brush, GetParam().ExpectedFill);
}

INSTANTIATE_TEST_SUITE_P(Fills, CellDrawing,
                         ::testing::Values(TCellCase{"Grey180", false, TColor{180, 180, 180}},
                                           TCellCase{"CentreIsRed", true, clRed}),
                         [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST(AgentDrawing, DrawsASixPixelDiscInItsKindsColour) {
  for (const int kind : {0, 1}) {
    TRecordingCanvas canvas;
    grid_view::DrawAgent(canvas, kind, 3, 7);
    ASSERT_EQ(canvas.Drawings.size(), 1u);
    const auto& d = canvas.Drawings[0];
    const TColor expected = kind == 0 ? clBlack : clWhite;
    EXPECT_EQ(d.Shape, TShape::Ellipse);
    EXPECT_EQ(d.Left, 32);
    EXPECT_EQ(d.Top, 72);
    EXPECT_EQ(d.Right, 38);
    EXPECT_EQ(d.Bottom, 78);
    EXPECT_EQ(d.PenWidth, 1);
    EXPECT_EQ(d.Pen, expected) << "kind " << kind;
    EXPECT_EQ(d.Brush, expected) << "kind " << kind;
  }
}

// An occupied cell is drawn with the disc of the agent recorded in it, an empty one without.
TEST(CellAndAgentDrawing, DrawsTheDiscOfAnOccupiedCellOnly) {
  for (const bool occupied : {false, true}) {
    TCell cell;
    cell.Occupied = occupied;
    cell.State = 1;
    TRecordingCanvas canvas;
    grid_view::DrawCellAndAgent(canvas, cell, 3, 7);
    ASSERT_EQ(canvas.Drawings.size(), occupied ? 2u : 1u);
    EXPECT_EQ(canvas.Drawings[0].Shape, TShape::Rectangle);
    if (occupied) {
      EXPECT_EQ(canvas.Drawings[1].Shape, TShape::Ellipse);
      EXPECT_EQ(canvas.Drawings[1].Brush, clWhite);
    }
  }
}

TEST(GridExtent, IsThePanelSizeInTensRoundedHalfToEven) {
  EXPECT_EQ(grid_view::GridExtent(404), 40);
  EXPECT_EQ(grid_view::GridExtent(405), 40);  // 40.5 rounds to the even 40
  EXPECT_EQ(grid_view::GridExtent(415), 42);  // 41.5 rounds to the even 42
  EXPECT_EQ(grid_view::GridExtent(396), 40);
}

}  // namespace
}  // namespace segregation
