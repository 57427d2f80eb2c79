// What cells and agents ask of the drawing surface.
#include <gtest/gtest.h>

#include "agenten.h"
#include "cell_P.h"
#include "recording_window.h"

namespace segregation {
namespace {

using test::TRecordingCanvas;
using TShape = TRecordingCanvas::TShape;

struct TCellCase {
  // Also becomes the test's name suffix, so it must be unique and hold only characters that
  // GoogleTest accepts there.
  const char* Name;
  int Shade;
  bool IsCenter;
  // The brush colour only; the outline is expected to be grey in every case.
  TColor ExpectedFill;
};

void PrintTo(const TCellCase& c, std::ostream* os) {
  *os << c.Name;
}

class CellDrawing : public ::testing::TestWithParam<TCellCase> {};

TEST_P(CellDrawing, DrawsAnOutlinedSquareOfItsTenPixels) {
  // Column 3 and row 7 of ten-pixel cells have their middle at 3 * 10 + 5 = 35 and 7 * 10 + 5 =
  // 75. The box reaches 5 to each side, hence 30 to 40 across and 70 to 80 down.
  TCell cell(35, 75, 5);  // the cell in column 3, row 7
  cell.Shade = GetParam().Shade;
  cell.IsCenter = GetParam().IsCenter;
  cell.Occupied = true;  // occupancy does not change the drawing
  TRecordingCanvas canvas;
  cell.Draw(canvas);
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

INSTANTIATE_TEST_SUITE_P(
    Fills, CellDrawing,
    ::testing::Values(TCellCase{"Grey180", 180, false, TColor{180, 180, 180}},
                      TCellCase{"CentreIsRedWhateverItsShade", 50, true, clRed},
                      TCellCase{"OnlyTheLowByteOfTheShade", 0x1FF, false, clWhite},
                      TCellCase{"Black", 0, false, clBlack}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST(AgentDrawing, DrawsASixPixelDiscInItsKindsColour) {
  for (const int kind : {0, 1}) {
    TAgent agent;
    agent.Kind = kind;
    agent.PositionX = 35;
    agent.PositionY = 75;
    // A radius: 35 - 3 = 32 and 35 + 3 = 38 give the six-pixel width.
    agent.Size = 3;
    TRecordingCanvas canvas;
    agent.Draw(canvas);
    ASSERT_EQ(canvas.Drawings.size(), 1u);
    const auto& d = canvas.Drawings[0];
    const TColor expected = kind == 0 ? clBlack : clWhite;
    // The test sets only Kind, and after Draw expects the matching shade: 0 for kind 0, 255 for
    // kind 1.
    EXPECT_EQ(agent.Shade, kind * 255);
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

}  // namespace
}  // namespace segregation
