#pragma once

#include <cstdint>

#include "canvas.h"

namespace segregation {

// A drawing surface that keeps nothing and allocates nothing after it is made; it only counts
// the shapes it is asked to draw, so every shape of the world is still made and handed over. It
// takes them in batches, which costs less than a call per shape.
class TNullCanvas final : public TCanvas {
 public:
  TNullCanvas() : TCanvas(QueueLength) {}

  void SetPenWidth(int) override {}
  void SetPenColor(TColor) override {}
  void SetBrushColor(TColor) override {}
  void Rectangle(int, int, int, int) override { ++shapes_; }
  void Ellipse(int, int, int, int) override { ++shapes_; }

  // The shapes drawn so far.
  std::int64_t Shapes() {
    Flush();
    return shapes_;
  }

 protected:
  void DrawShapes(std::span<const TShape> shapes) override {
    shapes_ += static_cast<std::int64_t>(shapes.size());
  }

 private:
  static constexpr std::size_t QueueLength = 256;
  std::int64_t shapes_ = 0;
};

}  // namespace segregation
