#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cell_P.h"

namespace segregation {

// The torus the agents live on: its cells, row by row, and its geometry. Positions wrap at the
// edges; distances are measured in the plane.
class TTorus {
 public:
  // A grid of columns x rows cells, each at least `leastExtent` (so that one wrap correction
  // brings back any position that left the grid by up to that much) and at most 65536 cells.
  TTorus(int columns, int rows, int leastExtent);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int CellCount() const { return columns_ * rows_; }
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
  }
  TCell& Cell(int column, int row) { return cells_[Index(column, row)]; }
  const TCell& Cell(int column, int row) const { return cells_[Index(column, row)]; }
  std::vector<TCell>& Cells() { return cells_; }
  const std::vector<TCell>& Cells() const { return cells_; }

  // Brings a position that left the grid by less than one grid width back onto it.
  void WrapPosition(int& column, int& row) const {
    column = WrapColumn(column);
    row = WrapRow(row);
  }
  int WrapColumn(int column) const {
    return column < 0 ? column + columns_ : (column > columns_ - 1 ? column - columns_ : column);
  }
  int WrapRow(int row) const {
    return row < 0 ? row + rows_ : (row > rows_ - 1 ? row - rows_ : row);
  }
  // The eight wrapped neighbours of the cell at `index`, as cell indices.
  const std::array<std::uint16_t, 8>& Neighbours(std::size_t index) const {
    return neighbours_[index];
  }

  // Rounded distance between two points in the plane; the grid's wrapping is ignored.
  static int CellDistance(int x1, int y1, int x2, int y2);
  // CellDistance of two points whose squared distance is `square`.
  static int RoundedRoot(int square);

 private:
  int columns_;
  int rows_;
  std::vector<TCell> cells_;
  std::vector<std::array<std::uint16_t, 8>> neighbours_;
};

}  // namespace segregation
