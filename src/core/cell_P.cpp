/*
 * Draws a cell as a grey-outlined square, red for a centre and otherwise filled by shade.
 */
#include "cell_P.h"

namespace segregation {

void TCell::Draw(TCanvas& canvas) const {
  canvas.SetPenWidth(0);
  canvas.SetPenColor(clGray);
  canvas.SetBrushColor(IsCenter ? clRed : Grey(Shade));
  canvas.Rectangle(PositionX - Size, PositionY - Size, PositionX + Size, PositionY + Size);
}

}  // namespace segregation
