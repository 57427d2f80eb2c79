#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace segregation {

// A colour as red, green and blue levels. A whole four-byte word, its fourth byte always 0, so
// that a colour, constants included, is made and passed in one register: three lone bytes (and a
// byte of padding) are put together in memory byte by byte and read back as one word, which
// stalls every drawing call.
struct alignas(4) TColor {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  std::uint8_t Spare = 0;  // always 0

  friend constexpr bool operator==(TColor, TColor) = default;
};

// A grey level: red, green and blue all equal to the low byte of `shade`.
constexpr TColor Grey(int shade) {
  // Made as one word, rather than byte by byte.
  return std::bit_cast<TColor>(static_cast<std::uint32_t>(shade & 0xFF) * 0x010101u);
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

// The style with this pen width, pen and brush. A style is passed with its pen width and pen in
// one 8-byte word; built field by field, the two are written to memory one at a time and read
// back as that word, which stalls the drawing call, so the word is made whole here.
inline TShapeStyle ShapeStyle(int penWidth, TColor pen, TColor brush) {
  static_assert(sizeof(int) == 4 && offsetof(TShapeStyle, Pen) == 4);
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t widthAndPen = static_cast<std::uint32_t>(penWidth) |
                                      std::uint64_t{std::bit_cast<std::uint32_t>(pen)} << 32;
    TShapeStyle style;
    std::memcpy(static_cast<void*>(&style), &widthAndPen, sizeof widthAndPen);
    style.Brush = brush;
    return style;
  } else {
    return {penWidth, pen, brush};
  }
}

// The drawing surface cells and agents draw themselves on. Shapes are given by their left, top,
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
  // four calls, in one, which a surface may make cheaper than four.
  virtual void DrawRectangle(TShapeStyle style, int left, int top, int right, int bottom);
  virtual void DrawEllipse(TShapeStyle style, int left, int top, int right, int bottom);

 private:
  void SetStyle(TShapeStyle style);
};

}  // namespace segregation
