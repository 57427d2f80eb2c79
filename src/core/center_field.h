#pragma once

#include <cstdint>
#include <vector>

#include "random_source.h"
#include "reference_rules.h"
#include "torus.h"

namespace segregation {

// The centre field of a run: the centres satisfied agents drift toward, ten drawn at random or
// the middle cell alone, and every cell's distance to the nearest, measured in the plane. A cell's
// CenterDistance is in the centre mode's unit (cells with ten centres, the drawing panel's pixels,
// ten to a cell, with the middle centre), its CellsToCenter in cells. Rounded distances are found
// from the squares, which rounding keeps in order, with tables made once per grid, so that a
// setup allocates nothing.
class TCenterField {
 public:
  static constexpr int CenterCount = TReferenceRules::CenterCount;

  TCenterField(int columns, int rows);

  // Empties every cell of `cells`, lays out the centres (ten drawn from `random`, column then row
  // for each, or the middle cell) and gives every cell its distances.
  void LayOut(TTorus& cells, bool tenCenters, TRandomSource& random);

 private:
  void LayOutTenCenters(TTorus& cells, TRandomSource& random);
  void LayOutMiddleCenter(TTorus& cells);
  // Empties each cell of a row, no centre, and gives it the distance distanceOf(column) and its
  // distance in cells cellsOf(column).
  template <typename TDistanceOf, typename TCellsOf>
  void SetUpRow(TTorus& cells, int row, TDistanceOf distanceOf, TCellsOf cellsOf);

  // Room for the smallest squared distance to a centre of each cell of a row.
  std::vector<int> nearestSquare_;
  // The same in 16 bits, on grids where every squared distance between two cells fits them:
  // room for each centre's squared column offsets and for a row's smallest squares, and the
  // rounded root (CellDistance, at most 181) of every square that can occur. Empty on other
  // grids.
  std::vector<std::int16_t> centerColumnSquares_;
  std::vector<std::int16_t> nearestShortSquare_;
  std::vector<std::uint8_t> rootOfSquare_;
};

}  // namespace segregation
