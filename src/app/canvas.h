#pragma once

#include <bit>
#include <cstdint>

namespace segregation {

// A colour as red, green and blue levels. Aligned to four bytes so that a colour is made and
// passed in one register: three lone bytes are put together in memory and read back as one word,
// which stalls every drawing call.
struct alignas(4) TColor {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;

  friend constexpr bool operator==(TColor, TColor) = default;
};

// A grey level: red, green and blue all equal to the low byte of `shade`.
constexpr TColor Grey(int shade) {
  // Made as one word, rather than byte by byte.
  const auto word = static_cast<std::uint32_t>(shade & 0xFF) * 0x010101u;
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<TColor>(word);
#else
  return __builtin_bit_cast(TColor, word);  // standard libraries without std::bit_cast
#endif
}

inline constexpr TColor clRed{255, 0, 0};
inline constexpr TColor clGreen{0, 128, 0};
inline constexpr TColor clGray{128, 128, 128};
inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clWhite{255, 255, 255};

// The pen and brush a shape is drawn with.
struct TShapeStyle {
  int PenWidth = 1;
  TColor Pen;
  TColor Brush;
};

// A shape with its style, as the grid view hands it to a surface in one call.
struct TShape {
  enum class TKind : std::uint8_t { Rectangle, Ellipse };
  TKind Kind = TKind::Rectangle;
  TShapeStyle Style;
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// The drawing surface the world is drawn on. Shapes are given by their left, top,
// right and bottom edges; the right and bottom edges are exclusive, so a shape covers the pixels
// with left <= x < right and top <= y < bottom, its outline included. Pen widths 0 and 1 both draw
// one-pixel lines.
class TCanvas {
 public:
  virtual ~TCanvas() = default;

  virtual void SetPenWidth(int width) = 0;
  virtual void SetPenColor(TColor color) = 0;
  virtual void SetBrushColor(TColor color) = 0;
  // Outline in the pen, filled with the brush.
  virtual void Rectangle(int left, int top, int right, int bottom) = 0;
  // Ellipse in the bounding box, outline in the pen, filled with the brush.
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;

  // The pen width, pen colour and brush colour of `style`, then the shape: the same as those
  // four calls, in one, which the surface's DrawShape may make cheaper.
  void DrawRectangle(TShapeStyle style, int left, int top, int right, int bottom) {
    Draw<TShape::TKind::Rectangle>(style, left, top, right, bottom);
  }
  void DrawEllipse(TShapeStyle style, int left, int top, int right, int bottom) {
    Draw<TShape::TKind::Ellipse>(style, left, top, right, bottom);
  }

 protected:
  TCanvas() = default;
  TCanvas(const TCanvas&) = default;
  TCanvas& operator=(const TCanvas&) = default;

  // Draws the shape with its style's three calls and its shape's call.
  virtual void DrawShape(const TShape& shape);

 private:
  template <TShape::TKind Kind>
  void Draw(TShapeStyle style, int left, int top, int right, int bottom) {
    DrawShape({Kind, style, left, top, right, bottom});
  }
};

}  // namespace segregation
