#pragma once

#include <cstdint>

namespace segregation {

// One square of the grid ("cell_P": the cell and its properties). The world writes it; whoever
// shows the world reads it.
struct TCell {
  // The fields the phases of a step read for every cell come first.
  bool Occupied = false;  // the world's only record of occupancy
  bool IsCenter = false;
  std::int32_t State = 0;           // kind of the agent last recorded here; kept when it leaves
  std::int32_t CenterDistance = 0;  // to the nearest centre, in the unit of the centre mode
  std::int32_t AgentIndex = 0;  // list index of the agent last recorded here; kept when it leaves
  std::int32_t SameCount = 0;   // occupied neighbours of the same kind, from the last census
  std::int32_t OtherCount = 0;  // occupied neighbours of the other kind, from the last census
  std::int32_t CellsToCenter = 0;  // to the nearest centre in whole cells, whatever the mode
};

}  // namespace segregation
