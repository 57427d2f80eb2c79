#include "image_canvas.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QFrame>
#include <vector>

#include "agenten.h"
#include "cell_P.h"
#include "pixel_checks.h"

namespace segregation {
namespace {

using test::PixelAt;
using test::PixelsOfColor;

const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor Grey128(128, 128, 128);
const QColor Shade180(180, 180, 180);
const QColor Red(255, 0, 0);

class ImageCanvasTest : public ::testing::Test {
 protected:
  TImageCanvas canvas{QSize(404, 404)};
  std::vector<QRect> changes;

  void SetUp() override {
    canvas.SetChangeListener([this](const QRect& rect) { changes.push_back(rect); });
  }

  // A cell as every setup leaves it.
  static TCell CellAt(int column, int row) {
    TCell cell(10 * column + 5, 10 * row + 5, 5);
    cell.Shade = 180;
    return cell;
  }
  static TAgent AgentAt(int column, int row, int kind) {
    TAgent agent;
    agent.Column = column;
    agent.Row = row;
    agent.PositionX = 10 * column + 5;
    agent.PositionY = 10 * row + 5;
    agent.Size = 3;
    agent.Kind = kind;
    return agent;
  }
};

TEST_F(ImageCanvasTest, StartsWhite) {
  EXPECT_EQ(canvas.Image().size(), QSize(404, 404));
  EXPECT_EQ(PixelsOfColor(canvas.Image(), White, canvas.Image().rect()), canvas.Image().rect());
}

struct TCellCase {
  const char* Name;
  int Shade;
  bool IsCenter;
  QColor Fill;

  friend void PrintTo(const TCellCase& tested, std::ostream* out) { *out << tested.Name; }
};

class CellPixels : public ImageCanvasTest, public ::testing::WithParamInterface<TCellCase> {};

TEST_P(CellPixels, CoverTheirTenByTenSquareWithAGreyOutline) {
  TCell cell = CellAt(3, 7);
  cell.Shade = GetParam().Shade;
  cell.IsCenter = GetParam().IsCenter;
  cell.Draw(canvas);
  const QImage& image = canvas.Image();
  const QRect square(30, 70, 10, 10);  // x 30..39, y 70..79
  for (int y = 66; y < 84; ++y) {
    for (int x = 26; x < 44; ++x) {
      const bool inside = square.contains(x, y);
      const bool outline = inside && (x == 30 || x == 39 || y == 70 || y == 79);
      const QColor expected = !inside ? White : outline ? Grey128 : GetParam().Fill;
      ASSERT_EQ(PixelAt(image, x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(changes, std::vector<QRect>{square});
}

INSTANTIATE_TEST_SUITE_P(Cells, CellPixels,
                         ::testing::Values(TCellCase{"Grey", 180, false, Shade180},
                                           TCellCase{"OnlyTheLowByteOfTheShade", 0x100 + 180, false,
                                                     Shade180},
                                           TCellCase{"CentreRedWhateverItsShade", 30, true, Red}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(ImageCanvasTest, NeighbouringCellsMeetInATwoPixelGreyLine) {
  CellAt(3, 7).Draw(canvas);
  CellAt(4, 7).Draw(canvas);
  const QImage& image = canvas.Image();
  EXPECT_EQ(PixelAt(image, 38, 75), Shade180);
  EXPECT_EQ(PixelAt(image, 39, 75), Grey128);
  EXPECT_EQ(PixelAt(image, 40, 75), Grey128);
  EXPECT_EQ(PixelAt(image, 41, 75), Shade180);
}

struct TDiscCase {
  const char* Name;
  int Kind;
  QColor Color;

  friend void PrintTo(const TDiscCase& tested, std::ostream* out) { *out << tested.Name; }
};

class DiscPixels : public ImageCanvasTest, public ::testing::WithParamInterface<TDiscCase> {};

TEST_P(DiscPixels, FillExactlyTheirSixBySixBoxOnTheCell) {
  CellAt(3, 7).Draw(canvas);
  TAgent agent = AgentAt(3, 7, GetParam().Kind);
  changes.clear();
  agent.Draw(canvas);
  const QImage& image = canvas.Image();
  const QRect box(32, 72, 6, 6);  // x 32..37, y 72..77
  EXPECT_EQ(PixelsOfColor(image, GetParam().Color, QRect(30, 70, 10, 10)), box);
  EXPECT_EQ(PixelAt(image, 35, 75), GetParam().Color);
  EXPECT_EQ(PixelAt(image, 34, 74), GetParam().Color);
  // A disc, not a square: the box's corners keep the cell's fill.
  for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
    EXPECT_EQ(PixelAt(image, corner.x(), corner.y()), Shade180) << corner.x() << ", " << corner.y();
  }
  // Only the box changed: the rest of the cell is as the cell drew it.
  for (int y = 70; y < 80; ++y) {
    for (int x = 30; x < 40; ++x) {
      if (!box.contains(x, y)) {
        const bool outline = x == 30 || x == 39 || y == 70 || y == 79;
        ASSERT_EQ(PixelAt(image, x, y), outline ? Grey128 : Shade180) << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(changes, std::vector<QRect>{box});
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscPixels,
                         ::testing::Values(TDiscCase{"KindZeroBlack", 0, Black},
                                           TDiscCase{"KindOneWhite", 1, White}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(ImageCanvasTest, DrawingACellWipesTheDiscInIt) {
  CellAt(3, 7).Draw(canvas);
  TAgent agent = AgentAt(3, 7, 0);
  agent.Draw(canvas);
  CellAt(3, 7).Draw(canvas);
  EXPECT_TRUE(PixelsOfColor(canvas.Image(), Black, canvas.Image().rect()).isEmpty());
}

TEST_F(ImageCanvasTest, PenWidthsZeroAndOneBothDrawOnePixelOutlines) {
  for (const int width : {0, 1}) {
    canvas.SetPenWidth(width);
    canvas.SetPenColor(clBlack);
    canvas.SetBrushColor(clWhite);
    const int left = 100 + 20 * width;
    canvas.Rectangle(left, 100, left + 10, 110);
    const QImage& image = canvas.Image();
    EXPECT_EQ(PixelsOfColor(image, Black, QRect(left - 2, 98, 14, 14)), QRect(left, 100, 10, 10));
    EXPECT_EQ(PixelAt(image, left + 1, 101), White) << "width " << width;
  }
}

TEST_F(ImageCanvasTest, ShapesTooSmallForAnInsideAreAllOutline) {
  canvas.SetPenColor(clRed);
  canvas.SetBrushColor(clBlack);
  canvas.Rectangle(10, 10, 12, 12);
  canvas.Rectangle(20, 10, 21, 15);
  canvas.Rectangle(30, 10, 30, 20);  // no width: nothing
  const QImage& image = canvas.Image();
  EXPECT_EQ(PixelsOfColor(image, Red, QRect(0, 0, 50, 30)), QRect(10, 10, 11, 5));
  EXPECT_EQ(PixelsOfColor(image, Red, QRect(0, 0, 15, 30)), QRect(10, 10, 2, 2));
  EXPECT_TRUE(PixelsOfColor(image, Black, image.rect()).isEmpty());
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ImageCanvasTest, ShapesReachingPastTheEdgeAreClipped) {
  CellAt(40, 40).Draw(canvas);  // x and y 400..409 on a 404-pixel surface
  const QImage& image = canvas.Image();
  EXPECT_EQ(PixelAt(image, 400, 400), Grey128);
  EXPECT_EQ(PixelAt(image, 403, 403), Shade180);
  EXPECT_EQ(changes, std::vector<QRect>{QRect(400, 400, 4, 4)});
}

TEST_F(ImageCanvasTest, DrawingGoesOnAfterThePictureIsRead) {
  CellAt(0, 0).Draw(canvas);
  const QImage first = canvas.Image();
  CellAt(1, 0).Draw(canvas);
  EXPECT_EQ(PixelAt(first, 15, 5), White);
  EXPECT_EQ(PixelAt(canvas.Image(), 15, 5), Shade180);
  EXPECT_EQ(PixelAt(canvas.Image(), 5, 5), Shade180);
}

}  // namespace
}  // namespace segregation
