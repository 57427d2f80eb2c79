/*
 * Stores each rectangle and ellipse with the pen width, pen colour and brush colour in force when
 * it was drawn, so a test can check drawing code without looking at pixels. The setters add no
 * entry, and because entries hold copies, a later setter leaves earlier ones as they were.
 */
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace segregation::test {

// A drawing surface that remembers every call, in order.
class TRecordingCanvas : public TCanvas {
 public:
  enum class TShape { Rectangle, Ellipse };
  struct TDrawing {
    TShape Shape;
    int Left, Top, Right, Bottom;
    int PenWidth;
    TColor Pen;
    TColor Brush;
  };

  void SetPenWidth(int width) override { penWidth_ = width; }
  void SetPenColor(TColor color) override { pen_ = color; }
  void SetBrushColor(TColor color) override { brush_ = color; }
  void Rectangle(int left, int top, int right, int bottom) override {
    Drawings.push_back({TShape::Rectangle, left, top, right, bottom, penWidth_, pen_, brush_});
  }
  void Ellipse(int left, int top, int right, int bottom) override {
    Drawings.push_back({TShape::Ellipse, left, top, right, bottom, penWidth_, pen_, brush_});
  }

  std::vector<TDrawing> Drawings;

 private:
  // Shapes drawn before any setter is called are recorded with these values.
  int penWidth_ = 1;
  TColor pen_{};
  TColor brush_{};
};

}  // namespace segregation::test
