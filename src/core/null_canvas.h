#pragma once

#include <cstdint>

#include "canvas.h"

namespace segregation {

// A drawing surface that keeps nothing and allocates nothing; it only counts the shapes it is
// asked to draw. The world's shapes are counted as they come and never made: a program that
// shows no window pays for no pixels.
class TNullCanvas final : public TCanvas {
 public:
  TNullCanvas() : TCanvas(TCountsOnly{}) {}

  void SetPenWidth(int) override {}
  void SetPenColor(TColor) override {}
  void SetBrushColor(TColor) override {}
  void Rectangle(int, int, int, int) override { ++shapes_; }
  void Ellipse(int, int, int, int) override { ++shapes_; }

  // The shapes drawn so far.
  std::int64_t Shapes() const { return shapes_ + Counted(); }

 private:
  std::int64_t shapes_ = 0;
};

}  // namespace segregation
