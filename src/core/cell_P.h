#pragma once

#include <cstdint>

#include "canvas.h"

namespace segregation {

// One square of the grid. The world reads and writes its fields directly.
class TCell {
 public:
  TCell() = default;
  TCell(int positionX, int positionY, int size)
      : PositionX(positionX), PositionY(positionY), Size(size) {}

  // Draws the square with a grey one-pixel outline, filled with the shade or, for a centre, red.
  // Drawing ignores occupancy: it paints over any agent disc inside the square.
  void Draw(TCanvas& canvas) const {
    canvas.DrawRectangle(ShapeStyle(0, clGray, IsCenter ? clRed : Grey(Shade)), PositionX - Size,
                         PositionY - Size, PositionX + Size, PositionY + Size);
  }

  // The fields the phases of a step read for every cell come first.
  bool Occupied = false;  // the world's only record of occupancy
  bool IsCenter = false;
  std::int32_t State = 0;           // kind of the agent last recorded here; kept when it leaves
  std::int32_t CenterDistance = 0;  // to the nearest centre, in the unit of the centre mode
  std::int32_t AgentIndex = 0;  // list index of the agent last recorded here; kept when it leaves
  std::int32_t SameCount = 0;   // occupied neighbours of the same kind, from the last census
  std::int32_t OtherCount = 0;  // occupied neighbours of the other kind, from the last census
  std::int32_t Shade = 0;       // grey level of the fill; only the low byte is used
  std::int32_t PositionX = 0;   // pixel centre of the square
  std::int32_t PositionY = 0;
  std::int32_t Size = 0;  // half the edge of the square
};

}  // namespace segregation
