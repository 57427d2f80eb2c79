#include "image_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <vector>

#include <QFrame>
#include <QtMath>

#include "agenten.h"
#include "cell_P.h"
#include "grid_view.h"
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

// A cell as every setup leaves it, drawn at (column, row).
void DrawCellAt(TCanvas& canvas, int column, int row, bool isCenter = false) {
  TCell cell;
  cell.IsCenter = isCenter;
  grid_view::DrawCell(canvas, cell, column, row);
}

class ImageCanvasTest : public ::testing::Test {
 protected:
  TImageCanvas canvas{QSize(404, 404)};
  std::vector<QRect> changes;

  void SetUp() override {
    canvas.SetChangeListener([this](const QRect& rect) { changes.push_back(rect); });
  }
};

TEST_F(ImageCanvasTest, StartsWhite) {
  EXPECT_EQ(canvas.Image().size(), QSize(404, 404));
  EXPECT_EQ(PixelsOfColor(canvas.Image(), White, canvas.Image().rect()), canvas.Image().rect());
}

struct TCellCase {
  const char* Name;
  bool IsCenter;
  QColor Fill;

  friend void PrintTo(const TCellCase& tested, std::ostream* out) { *out << tested.Name; }
};

class CellPixels : public ImageCanvasTest, public ::testing::WithParamInterface<TCellCase> {};

TEST_P(CellPixels, CoverTheirTenByTenSquareWithAGreyOutline) {
  DrawCellAt(canvas, 3, 7, GetParam().IsCenter);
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
                         ::testing::Values(TCellCase{"Grey", false, Shade180},
                                           TCellCase{"CentreRed", true, Red}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

// A shape with its pen and brush in one call gives the pixels of the four calls it stands for, and
// leaves the surface with that pen and brush for the shapes after it.
TEST(ImageCanvasStyledShapes, GiveThePixelsOfTheirFourCalls) {
  TImageCanvas styled(QSize(120, 60));
  TImageCanvas fourCalls(QSize(120, 60));
  const std::array<TShapeStyle, 4> styles{
      {{0, clGray, Grey(180)}, {1, clBlack, clBlack}, {1, clWhite, clRed}, {3, clGreen, clWhite}}};
  int left = 2;
  for (const TShapeStyle& style : styles) {
    styled.DrawRectangle(style, left, 4, left + 20, 24);
    styled.DrawEllipse(style, left + 4, 30, left + 14, 40);
    styled.Rectangle(left, 44, left + 8, 52);  // with the style left behind
    fourCalls.SetPenWidth(style.PenWidth);
    fourCalls.SetPenColor(style.Pen);
    fourCalls.SetBrushColor(style.Brush);
    fourCalls.Rectangle(left, 4, left + 20, 24);
    fourCalls.SetPenWidth(style.PenWidth);
    fourCalls.SetPenColor(style.Pen);
    fourCalls.SetBrushColor(style.Brush);
    fourCalls.Ellipse(left + 4, 30, left + 14, 40);
    fourCalls.Rectangle(left, 44, left + 8, 52);
    left += 28;
  }
  EXPECT_EQ(styled.Image(), fourCalls.Image());
  EXPECT_FALSE(PixelsOfColor(styled.Image(), Red, styled.Image().rect()).isEmpty());
}

TEST_F(ImageCanvasTest, NeighbouringCellsMeetInATwoPixelGreyLine) {
  DrawCellAt(canvas, 3, 7);
  DrawCellAt(canvas, 4, 7);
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
  DrawCellAt(canvas, 3, 7);
  changes.clear();
  grid_view::DrawAgent(canvas, GetParam().Kind, 3, 7);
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
  DrawCellAt(canvas, 3, 7);
  grid_view::DrawAgent(canvas, 0, 3, 7);
  DrawCellAt(canvas, 3, 7);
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
  DrawCellAt(canvas, 40, 40);  // x and y 400..409 on a 404-pixel surface
  const QImage& image = canvas.Image();
  EXPECT_EQ(PixelAt(image, 400, 400), Grey128);
  EXPECT_EQ(PixelAt(image, 403, 403), Shade180);
  EXPECT_EQ(changes, std::vector<QRect>{QRect(400, 400, 4, 4)});
}

TEST_F(ImageCanvasTest, DrawingGoesOnAfterThePictureIsRead) {
  DrawCellAt(canvas, 0, 0);
  const QImage first = canvas.Image();
  DrawCellAt(canvas, 1, 0);
  EXPECT_EQ(PixelAt(first, 15, 5), White);
  EXPECT_EQ(PixelAt(canvas.Image(), 15, 5), Shade180);
  EXPECT_EQ(PixelAt(canvas.Image(), 5, 5), Shade180);
}

// --- Shapes written straight into the picture
// ------------------------------------------------------ The surface writes one-pixel-outlined
// shapes straight into the picture's rows. Every such shape must come out exactly as QPainter draws
// it: each case draws the same shapes on a surface that writes them and on one that paints them
// all, and compares the whole pictures.

// The first pixel where two pictures differ, if any.
::testing::AssertionResult SamePixels(const QImage& written, const QImage& painted) {
  if (written == painted) {
    return ::testing::AssertionSuccess();
  }
  if (written.size() != painted.size()) {
    return ::testing::AssertionFailure() << "sizes differ";
  }
  for (int y = 0; y < written.height(); ++y) {
    for (int x = 0; x < written.width(); ++x) {
      if (written.pixel(x, y) != painted.pixel(x, y)) {
        return ::testing::AssertionFailure()
               << "first difference at (" << x << ", " << y << "): written " << std::hex
               << written.pixel(x, y) << ", painted " << painted.pixel(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Colours the world draws with, and others: the sums of pen and brush colours that the two
// surfaces must tell apart.
const std::vector<TColor> Palette{clGray,  Grey(180), clRed,         clBlack,     clWhite,
                                  clGreen, {1, 2, 3}, {250, 100, 7}, {0, 0, 255}, {128, 128, 129}};

class WrittenShapes : public ::testing::Test {
 protected:
  TImageCanvas written{QSize(404, 404)};
  TImageCanvas painted{QSize(404, 404), TShapeDrawing::Painter};
  std::vector<QRect> writtenChanges;
  std::vector<QRect> paintedChanges;

  void SetUp() override {
    written.SetChangeListener([this](const QRect& rect) { writtenChanges.push_back(rect); });
    painted.SetChangeListener([this](const QRect& rect) { paintedChanges.push_back(rect); });
  }

  void Pen(int width, TColor pen, TColor brush) {
    for (TImageCanvas* canvas : {&written, &painted}) {
      canvas->SetPenWidth(width);
      canvas->SetPenColor(pen);
      canvas->SetBrushColor(brush);
    }
  }
  void Rectangle(int left, int top, int right, int bottom) {
    written.Rectangle(left, top, right, bottom);
    painted.Rectangle(left, top, right, bottom);
  }
  void Ellipse(int left, int top, int right, int bottom) {
    written.Ellipse(left, top, right, bottom);
    painted.Ellipse(left, top, right, bottom);
  }

  ::testing::AssertionResult Same() {
    if (writtenChanges != paintedChanges) {
      return ::testing::AssertionFailure() << "the changed rectangles differ";
    }
    return SamePixels(written.Image(), painted.Image());
  }
};

struct TSweepCase {
  const char* Name;
  bool Disc;
  int Edge;  // of the square box

  friend void PrintTo(const TSweepCase& tested, std::ostream* out) { *out << tested.Name; }
};

class ShapeSweep : public WrittenShapes, public ::testing::WithParamInterface<TSweepCase> {};

// The world's cells and discs at every position from beyond the surface's top-left corner to
// beyond its bottom-right one, in the world's colours and others, with pen widths 0 and 1. A row
// of shapes at a time, apart from each other, over the rows drawn before.
TEST_P(ShapeSweep, AtEveryPositionGiveQPaintersPixels) {
  const int edge = GetParam().Edge;
  const int pitch = edge + 3;
  std::size_t shape = 0;
  for (int top = -edge - 1; top <= 405; ++top) {
    for (int offset = 0; offset < pitch; ++offset) {
      for (int left = -edge - 1 + offset; left <= 405; left += pitch, ++shape) {
        const TColor first = Palette[shape % Palette.size()];
        const TColor second = Palette[(shape / 3 + 1) % Palette.size()];
        if (GetParam().Disc) {
          // Mostly as an agent draws itself, pen and brush alike; every fifth one with two colours.
          Pen(static_cast<int>(shape / 7 % 2), first, shape % 5 == 0 ? second : first);
          Ellipse(left, top, left + edge, top + edge);
        } else {
          Pen(static_cast<int>(shape / 7 % 2), shape % 4 == 0 ? first : clGray, second);
          Rectangle(left, top, left + edge, top + edge);
        }
      }
      ASSERT_TRUE(Same()) << "row of shapes with top " << top << ", first left "
                          << -edge - 1 + offset;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WorldShapes, ShapeSweep,
                         ::testing::Values(TSweepCase{"Cells", false, 10},
                                           TSweepCase{"Discs", true, 6}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

// Shapes of every small size and some large ones, with every pen width, anywhere on or partly off
// the surface, over each other; the picture is compared after every few shapes, and read in
// between, while QPainter is still drawing the wider outlines.
TEST_F(WrittenShapes, OfAnySizeAndPenOverEachOtherGiveQPaintersPixels) {
  std::mt19937 random(20240601);
  const auto between = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int shape = 1; shape <= 6000; ++shape) {
    const int width = between(0, 8) == 0 ? between(15, 90) : between(1, 14);
    const int height = between(0, 3) == 0 ? width : between(1, 14);
    const int left = between(-width - 2, 405);
    const int top = between(-height - 2, 405);
    const int penWidth =
        std::array{0, 1, 0, 1, 0, 1, 2, 3}[static_cast<std::size_t>(between(0, 7))];
    const TColor pen = Palette[static_cast<std::size_t>(between(0, 9))];
    Pen(penWidth, pen, between(0, 2) == 0 ? pen : Palette[static_cast<std::size_t>(between(0, 9))]);
    if (between(0, 1) == 0) {
      Rectangle(left, top, left + width, top + height);
    } else {
      Ellipse(left, top, left + width, top + height);
    }
    if (shape % 20 == 0) {
      ASSERT_TRUE(Same()) << "after shape " << shape;
    }
  }
  // Empty and inside-out boxes draw nothing either way.
  Pen(0, clBlack, clBlack);
  Rectangle(50, 50, 50, 60);
  Ellipse(50, 50, 60, 49);
  EXPECT_TRUE(Same());
}

// --- At device pixels ----------------------------------------------------------------------------
// On a screen with more device pixels than picture pixels, cells and discs are drawn again on a
// picture at the device's pixels: sharp there, not the picture enlarged.

struct TRatioCase {
  const char* Name;
  qreal Ratio;

  friend void PrintTo(const TRatioCase& tested, std::ostream* out) { *out << tested.Name; }
};

class FinePixels : public ImageCanvasTest, public ::testing::WithParamInterface<TRatioCase> {
 protected:
  qreal Ratio() const { return GetParam().Ratio; }
  // A picture edge at device pixels.
  int At(int edge) const { return qRound(edge * Ratio()); }
  // A cell with a black disc on it, the way the world draws them.
  void DrawCellWithDisc(TCanvas& surface) {
    DrawCellAt(surface, 3, 7);               // x 30..39, y 70..79
    grid_view::DrawAgent(surface, 0, 3, 7);  // box x 32..37, y 72..77
  }
};

TEST_P(FinePixels, CellsAndDiscsAreDrawnSharpAtTheDevicesPixels) {
  canvas.SetDevicePixelRatio(Ratio());
  DrawCellWithDisc(canvas);
  const QImage& fine = canvas.FineImage();
  ASSERT_EQ(fine.size(), QSize(qCeil(404 * Ratio()), qCeil(404 * Ratio())));
  // The outline is as many whole device pixels wide as fit in one picture pixel, on every side.
  const int outline = static_cast<int>(Ratio());
  const auto expectedAcross = [&](int device, int low, int high) {
    if (device < At(low) || device >= At(high)) {
      return White;
    }
    return device < At(low) + outline || device >= At(high) - outline ? Grey128 : Shade180;
  };
  const int row = At(71);     // above the disc
  const int column = At(31);  // left of the disc
  for (int device = At(30) - 3; device < At(40) + 3; ++device) {
    ASSERT_EQ(PixelAt(fine, device, row), expectedAcross(device, 30, 40)) << "x " << device;
    ASSERT_EQ(PixelAt(fine, column, device + At(70) - At(30)),
              expectedAcross(device + At(70) - At(30), 70, 80))
        << "y " << device + At(70) - At(30);
  }
  // The disc: black at its centre and nowhere outside its box, the box's corners keep the cell's
  // fill, and its edge is smoothed into the fill, which no enlargement of the picture gives.
  const QRect box(QPoint(At(32), At(72)), QPoint(At(38) - 1, At(78) - 1));
  EXPECT_EQ(PixelAt(fine, At(35), At(75)), Black);
  const QRect cell(QPoint(At(30), At(70)), QPoint(At(40) - 1, At(80) - 1));
  EXPECT_TRUE(box.contains(PixelsOfColor(fine, Black, cell)));
  for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
    EXPECT_EQ(PixelAt(fine, corner.x(), corner.y()), Shade180) << corner.x() << ", " << corner.y();
  }
  int smoothed = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor pixel = PixelAt(fine, x, y);
      smoothed += pixel != Black && pixel != Shade180 ? 1 : 0;
    }
  }
  EXPECT_GT(smoothed, 0);
  const QImage enlarged = canvas.Image()
                              .scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(fine.format());
  EXPECT_FALSE(SamePixels(fine, enlarged)) << "the device picture is the picture enlarged";
  // The picture itself, which is saved and compared, is the one drawn without a device picture.
  TImageCanvas plain(QSize(404, 404));
  DrawCellWithDisc(plain);
  EXPECT_EQ(canvas.Image(), plain.Image());
  // Back at a ratio of 1 there is no device picture.
  canvas.SetDevicePixelRatio(1.0);
  EXPECT_TRUE(canvas.FineImage().isNull());
}

// The view shows the device picture one to one on a device of that ratio.
TEST_P(FinePixels, TheViewShowsTheDevicePicture) {
  TImageView view(QSize(404, 404), nullptr);
  view.resize(404, 404);
  // Made on a screen of ratio 1, the view keeps no device picture.
  EXPECT_TRUE(view.Surface().FineImage().isNull());
  view.Surface().SetDevicePixelRatio(Ratio());
  DrawCellWithDisc(view.Surface());
  const QImage& fine = view.Surface().FineImage();
  QImage shown(fine.size(), QImage::Format_RGB32);
  shown.fill(Qt::green);
  shown.setDevicePixelRatio(Ratio());
  view.render(&shown);
  shown.setDevicePixelRatio(1.0);
  EXPECT_TRUE(SamePixels(shown, fine));
}

INSTANTIATE_TEST_SUITE_P(Ratios, FinePixels,
                         ::testing::Values(TRatioCase{"OneAndAHalf", 1.5}, TRatioCase{"Two", 2.0}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

}  // namespace
}  // namespace segregation
