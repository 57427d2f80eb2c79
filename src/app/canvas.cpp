/*
 * Replays a shape's style and edges through the surface's separate calls, so a surface without its
 * own DrawShape still draws correctly.
 */
#include "canvas.h"

namespace segregation {

void TCanvas::DrawShape(const TShape& shape) {
  SetPenWidth(shape.Style.PenWidth);
  SetPenColor(shape.Style.Pen);
  SetBrushColor(shape.Style.Brush);
  if (shape.Kind == TShape::TKind::Rectangle) {
    Rectangle(shape.Left, shape.Top, shape.Right, shape.Bottom);
  } else {
    Ellipse(shape.Left, shape.Top, shape.Right, shape.Bottom);
  }
}

}  // namespace segregation
