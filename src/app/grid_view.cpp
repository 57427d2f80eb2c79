#include "grid_view.h"

#include <cmath>

namespace segregation::grid_view {

int GridExtent(int panelPixels) {
  // Nearest integer, halves to the even neighbour.
  return static_cast<int>(std::nearbyint(static_cast<double>(panelPixels) / CellPitch));
}

void DrawChanges(TCanvas& canvas, TWorld& world) {
  world.ForEachChangedCell(
      [&](int column, int row) { DrawCellAndAgent(canvas, world.Cell(column, row), column, row); });
  world.ClearChanges();
}

}  // namespace segregation::grid_view
