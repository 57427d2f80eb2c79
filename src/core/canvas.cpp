/*
 * Gives the styled shape calls a default built from the plain ones: the style is set first,
 * because the shape is drawn with the current pen and brush.
 */
#include "canvas.h"

namespace segregation {

void TCanvas::DrawRectangle(TShapeStyle style, int left, int top, int right, int bottom) {
  SetStyle(style);
  Rectangle(left, top, right, bottom);
}

void TCanvas::DrawEllipse(TShapeStyle style, int left, int top, int right, int bottom) {
  SetStyle(style);
  Ellipse(left, top, right, bottom);
}

void TCanvas::SetStyle(TShapeStyle style) {
  SetPenWidth(style.PenWidth);
  SetPenColor(style.Pen);
  SetBrushColor(style.Brush);
}

}  // namespace segregation
