#pragma once

#include <cstdint>

#include "canvas.h"

namespace segregation {

// A drawing surface that keeps nothing and allocates nothing; it only counts the shapes it is
// asked to draw, so every draw call of the world still happens.
class TNullCanvas final : public TCanvas {
 public:
  void SetPenWidth(int) override {}
  void SetPenColor(TColor) override {}
  void SetBrushColor(TColor) override {}
  void Rectangle(int, int, int, int) override { ++Shapes; }
  void Ellipse(int, int, int, int) override { ++Shapes; }
  void DrawRectangle(TShapeStyle, int, int, int, int) override { ++Shapes; }
  void DrawEllipse(TShapeStyle, int, int, int, int) override { ++Shapes; }

  std::int64_t Shapes = 0;
};

}  // namespace segregation
