#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "cell_P.h"

namespace segregation {

// The satisfaction rule: an agent is satisfied when the share of its own kind among its occupied
// neighbours, in percent, exceeds the threshold; an agent without occupied neighbours has a share
// of 0. Kept as a table of every neighbourhood eight cells can make, for the threshold last set.
class TSatisfaction {
 public:
  static bool Satisfied(int same, int other, double thresholdPercent) {
    const int neighbours = same + other;
    const double likeShare = neighbours > 0 ? static_cast<double>(same) / neighbours * 100.0 : 0.0;
    return likeShare > thresholdPercent;
  }

  // Whether the table changed.
  bool SetThreshold(double thresholdPercent) {
    if (set_ && thresholdPercent == threshold_) {
      return false;
    }
    for (int same = 0; same <= 8; ++same) {
      for (int other = 0; other <= 8; ++other) {
        table_[static_cast<std::size_t>(same * 9 + other)] =
            Satisfied(same, other, thresholdPercent);
      }
    }
    threshold_ = thresholdPercent;
    set_ = true;
    return true;
  }
  // The threshold last set, in percent.
  double Threshold() const { return threshold_; }
  // Counts of eight neighbours lie in 0 .. 8.
  bool operator()(int same, int other) const {
    return table_[static_cast<std::size_t>(same * 9 + other)];
  }

 private:
  std::array<bool, 81> table_{};
  double threshold_ = 0;
  bool set_ = false;
};

// Sums of a census over the occupied cells: the measures of a step are read off them.
struct TCensusSums {
  int Agents = 0;
  int Same = 0;
  int Other = 0;
  std::int64_t CellsToCenter = 0;

  // What an occupied cell gives the sums, taken in or back out.
  void Add(const TCell& cell) {
    ++Agents;
    Same += cell.SameCount;
    Other += cell.OtherCount;
    CellsToCenter += cell.CellsToCenter;
  }
  void Remove(const TCell& cell) {
    --Agents;
    Same -= cell.SameCount;
    Other -= cell.OtherCount;
    CellsToCenter -= cell.CellsToCenter;
  }
  TCensusSums& operator+=(const TCensusSums& other) {
    Agents += other.Agents;
    Same += other.Same;
    Other += other.Other;
    CellsToCenter += other.CellsToCenter;
    return *this;
  }
  TCensusSums& operator-=(const TCensusSums& other) {
    Agents -= other.Agents;
    Same -= other.Same;
    Other -= other.Other;
    CellsToCenter -= other.CellsToCenter;
    return *this;
  }
  friend bool operator==(const TCensusSums&, const TCensusSums&) = default;

  // Of all occupied neighbour cells the agents see, the share of the agent's own kind, in
  // percent; 0 when no agent has a neighbour.
  double LikeShare() const {
    const int neighbours = Same + Other;
    return neighbours > 0 ? 100.0 * Same / neighbours : 0.0;
  }
  // The mean distance of the agents' cells to their nearest centre, in cells; 0 without agents.
  double MeanCellsToCenter() const {
    return Agents > 0 ? static_cast<double>(CellsToCenter) / Agents : 0.0;
  }
};

}  // namespace segregation
