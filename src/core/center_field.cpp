#include "center_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace segregation {

TCenterField::TCenterField(int columns, int rows) {
  // A setup allocates nothing: room for its work is made here.
  nearestSquare_.resize(static_cast<std::size_t>(columns));
  const int farthestSquare = (columns - 1) * (columns - 1) + (rows - 1) * (rows - 1);
  if (farthestSquare <= std::numeric_limits<std::int16_t>::max()) {
    centerColumnSquares_.resize(static_cast<std::size_t>(CenterCount * columns));
    nearestShortSquare_.resize(static_cast<std::size_t>(columns));
    rootOfSquare_.resize(static_cast<std::size_t>(farthestSquare) + 1);
    for (std::size_t square = 0; square < rootOfSquare_.size(); ++square) {
      rootOfSquare_[square] =
          static_cast<std::uint8_t>(TTorus::RoundedRoot(static_cast<int>(square)));
    }
  }
}

void TCenterField::LayOut(TTorus& cells, bool tenCenters, TRandomSource& random) {
  if (tenCenters) {
    LayOutTenCenters(cells, random);
  } else {
    LayOutMiddleCenter(cells);
  }
}

template <typename TDistanceOf, typename TCellsOf>
void TCenterField::SetUpRow(TTorus& torus, int row, TDistanceOf distanceOf, TCellsOf cellsOf) {
  TCell* cells = &torus.Cell(0, row);
  for (int column = 0; column < torus.Columns(); ++column) {
    TCell& cell = cells[column];
    cell.Occupied = false;
    cell.IsCenter = false;
    cell.CenterDistance = distanceOf(column);
    cell.CellsToCenter = cellsOf(column);
  }
}

void TCenterField::LayOutTenCenters(TTorus& cells, TRandomSource& random) {
  std::array<int, CenterCount> centerColumn{};
  std::array<int, CenterCount> centerRow{};
  for (int k = 0; k < CenterCount; ++k) {
    centerColumn[k] = static_cast<int>(random.Below(static_cast<std::uint32_t>(cells.Columns())));
    centerRow[k] = static_cast<int>(random.Below(static_cast<std::uint32_t>(cells.Rows())));
  }
  // The distance to the nearest centre, in cells. Rounding a square root keeps the order of the
  // squares, so the nearest centre's rounded distance comes from the smallest square: one root
  // per cell rather than one per centre. The smallest squares of a row are found centre by
  // centre, along the whole row at a time.
  if (!rootOfSquare_.empty()) {
    // Every square on the grid fits 16 bits: eight columns to an SSE2 vector, with each centre's
    // squared column offsets made once, and the roots read from a table.
    const int columns = cells.Columns();
    for (int k = 0; k < CenterCount; ++k) {
      std::int16_t* squares = &centerColumnSquares_[static_cast<std::size_t>(k * columns)];
      for (int column = 0; column < columns; ++column) {
        const int dx = column - centerColumn[k];
        squares[column] = static_cast<std::int16_t>(dx * dx);
      }
    }
    for (int row = 0; row < cells.Rows(); ++row) {
      std::int16_t* nearest = nearestShortSquare_.data();
      std::fill(nearest, nearest + columns, std::numeric_limits<std::int16_t>::max());
      for (int k = 0; k < CenterCount; ++k) {
        const int dy = row - centerRow[k];
        const auto dySquare = static_cast<std::int16_t>(dy * dy);
        const std::int16_t* squares = &centerColumnSquares_[static_cast<std::size_t>(k * columns)];
        for (int column = 0; column < columns; ++column) {
          nearest[column] =
              std::min(nearest[column], static_cast<std::int16_t>(squares[column] + dySquare));
        }
      }
      const auto root = [&](int column) {
        return int{rootOfSquare_[static_cast<std::size_t>(nearest[column])]};
      };
      SetUpRow(cells, row, root, root);
    }
  } else {
    for (int row = 0; row < cells.Rows(); ++row) {
      std::fill(nearestSquare_.begin(), nearestSquare_.end(), std::numeric_limits<int>::max());
      int* nearest = nearestSquare_.data();
      for (int k = 0; k < CenterCount; ++k) {
        const int dy = row - centerRow[k];
        const int dySquare = dy * dy;
        const int centerColumnK = centerColumn[k];
        const int columns = cells.Columns();  // a local: the stores below cannot change it
        for (int column = 0; column < columns; ++column) {
          const int dx = column - centerColumnK;
          nearest[column] = std::min(nearest[column], dx * dx + dySquare);
        }
      }
      const auto root = [&](int column) { return TTorus::RoundedRoot(nearest[column]); };
      SetUpRow(cells, row, root, root);
    }
  }
  for (int k = 0; k < CenterCount; ++k) {
    cells.Cell(centerColumn[k], centerRow[k]).IsCenter = true;
  }
}

// The middle centre's distances are measured between the cells' pixel centres on the drawing
// surface, ten to a cell (CellPitch): the first form's unit, which the drift compares in. The
// distance in cells is measured between the cells themselves.
void TCenterField::LayOutMiddleCenter(TTorus& cells) {
  constexpr int CellPitch = 10;
  const auto rounded = [](double value) { return static_cast<int>(std::nearbyint(value)); };
  const int centerColumn = rounded(cells.Columns() / 2.0);
  const int centerRow = rounded(cells.Rows() / 2.0);
  for (int row = 0; row < cells.Rows(); ++row) {
    SetUpRow(
        cells, row,
        [&](int column) {
          return TTorus::CellDistance(CellPitch * column, CellPitch * row, CellPitch * centerColumn,
                                      CellPitch * centerRow);
        },
        [&](int column) { return TTorus::CellDistance(column, row, centerColumn, centerRow); });
  }
  cells.Cell(centerColumn, centerRow).IsCenter = true;
}

}  // namespace segregation
