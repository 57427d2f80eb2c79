#include "torus.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "number_text.h"

namespace segregation {

TTorus::TTorus(int columns, int rows, int leastExtent) : columns_(columns), rows_(rows) {
  // Neighbour lists hold 16-bit cell indices.
  if (columns < leastExtent || rows < leastExtent ||
      columns * rows > std::numeric_limits<std::uint16_t>::max() + 1) {
    throw std::invalid_argument("grid of " + IntToStr(columns) + " x " + IntToStr(rows) +
                                " cells is not supported");
  }
  cells_.resize(static_cast<std::size_t>(CellCount()));
  neighbours_.resize(cells_.size());
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      auto& neighbours = neighbours_[Index(column, row)];
      std::size_t k = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx != 0 || dy != 0) {
            neighbours[k++] =
                static_cast<std::uint16_t>(Index(WrapColumn(column + dx), WrapRow(row + dy)));
          }
        }
      }
    }
  }
}

int TTorus::CellDistance(int x1, int y1, int x2, int y2) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  // Nearest integer, halves to the even neighbour.
  return static_cast<int>(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
}

int TTorus::RoundedRoot(int square) {
  // The same double as CellDistance's sum of squares: squares of grid differences are exact.
  // The root of a whole number is never a whole number and a half (whose square would end in a
  // quarter), so rounding halves up instead of to the even neighbour changes nothing.
  return static_cast<int>(std::sqrt(static_cast<double>(square)) + 0.5);
}

}  // namespace segregation
