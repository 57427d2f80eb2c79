#pragma once

#include "canvas.h"
#include "world.h"

namespace segregation {

// How the world looks on the drawing surface: each cell a square of CellPitch pixels with a grey
// one-pixel outline, filled with grey 180 or, for a centre, red; each agent a disc in a 6 x 6 box
// in the middle of its cell, black for kind 0 and white for kind 1.
namespace grid_view {

inline constexpr int CellPitch = 10;    // pixels from one cell to the next
inline constexpr int CellHalfEdge = 5;  // half a cell's square
inline constexpr int AgentRadius = 3;   // half a disc's box
inline constexpr int CellShade = 180;

// The grid's extent, in cells, for a drawing panel of the given pixel size.
int GridExtent(int panelPixels);

// The pixel centre of a column or row.
constexpr int Centre(int columnOrRow) {
  return CellPitch * columnOrRow + CellHalfEdge;
}

// The cell's square, painting over any disc inside it.
inline void DrawCell(TCanvas& canvas, const TCell& cell, int column, int row) {
  const int x = Centre(column);
  const int y = Centre(row);
  canvas.DrawRectangle({0, clGray, cell.IsCenter ? clRed : Grey(CellShade)}, x - CellHalfEdge,
                       y - CellHalfEdge, x + CellHalfEdge, y + CellHalfEdge);
}

// The disc of an agent of `kind` in the cell at (column, row).
inline void DrawAgent(TCanvas& canvas, int kind, int column, int row) {
  const int x = Centre(column);
  const int y = Centre(row);
  const TColor color = Grey(kind * 255);
  canvas.DrawEllipse({1, color, color}, x - AgentRadius, y - AgentRadius, x + AgentRadius,
                     y + AgentRadius);
}

// The cell with the disc of the agent recorded in it, if any.
inline void DrawCellAndAgent(TCanvas& canvas, const TCell& cell, int column, int row) {
  DrawCell(canvas, cell, column, row);
  if (cell.Occupied) {
    DrawAgent(canvas, cell.State, column, row);
  }
}

// Draws the cells the world changed since it was last drawn, and clears its changes.
void DrawChanges(TCanvas& canvas, TWorld& world);

}  // namespace grid_view
}  // namespace segregation
