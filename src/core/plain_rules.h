#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "agenten.h"
#include "census.h"
#include "torus.h"

namespace segregation {

// The census and the searches for a cell to jump to, cell by cell. The grid survey
// (grid_survey.h) does the same work fast from row words; the grid (grid.h) hands its phases this
// instead where the survey does not serve it: grids too wide for row words, distances spread over
// more levels than the survey keeps, kinds other than 0 and 1.
//
// Both offer the same searches, which the world's phases are written against:
//   IsFreeStep(column, row, offsetX, offsetY): whether the cell a step of offsetX - Reach columns
//     and offsetY - Reach rows from (column, row) leads to is free;
//   FindFree(column, row), FindFreeNearer(column, row): the cells within a jump of (column, row)
//     that are free, and free and nearer a centre (with a lower CenterDistance), as targets: Any
//     says whether there is one, HoldsStep(offsetX, offsetY) whether a step leads to one;
// and the same census, which the grid calls:
//   Census(grid, judge): every occupied cell counts its neighbours and judge(cell) rules on the
//     agent recorded there; returns the sums over the occupied cells.
class TPlainRules {
 public:
  static constexpr int Reach = 10;  // the farthest a jump goes along each axis

  explicit TPlainRules(const TTorus& grid) : grid_(&grid) {}

  // The cells within a jump of (column, row) that `accepts` says yes to.
  template <typename TAccepts>
  struct TTargets {
    const TTorus* Grid;
    int Column;
    int Row;
    TAccepts Accepts;
    bool Any = false;

    bool HoldsStep(std::uint32_t offsetX, std::uint32_t offsetY) const {
      return Accepts(Grid->Cell(Grid->WrapColumn(Column + static_cast<int>(offsetX) - Reach),
                                Grid->WrapRow(Row + static_cast<int>(offsetY) - Reach)));
    }
  };

  bool IsFreeStep(int column, int row, std::uint32_t offsetX, std::uint32_t offsetY) const {
    return !grid_
                ->Cell(grid_->WrapColumn(column + static_cast<int>(offsetX) - Reach),
                       grid_->WrapRow(row + static_cast<int>(offsetY) - Reach))
                .Occupied;
  }
  auto FindFree(int column, int row) const {
    return Find(column, row, [](const TCell& cell) { return !cell.Occupied; });
  }
  auto FindFreeNearer(int column, int row) const {
    const int distance = grid_->Cell(column, row).CenterDistance;
    return Find(column, row, [distance](const TCell& cell) {
      return cell.CenterDistance < distance && !cell.Occupied;
    });
  }

  // The neighbour count: of the eight cells around the cell at (column, row), wrapped at the
  // edges, the occupied ones whose State is the cell's own, and the other occupied ones.
  std::array<int, 2> NeighbourCounts(int column, int row) const {
    const std::size_t home = grid_->Index(column, row);
    const int state = grid_->Cells()[home].State;
    int same = 0;
    int other = 0;
    for (const std::uint16_t n : grid_->Neighbours(home)) {
      const TCell& neighbour = grid_->Cells()[n];
      if (neighbour.Occupied) {
        if (neighbour.State == state) {
          ++same;
        } else {
          ++other;
        }
      }
    }
    return {same, other};
  }
  // Fills SameCount and OtherCount of the cell at (column, row).
  static void CountNeighbours(TTorus& grid, int column, int row) {
    const auto [same, other] = TPlainRules(grid).NeighbourCounts(column, row);
    TCell& cell = grid.Cell(column, row);
    cell.SameCount = same;
    cell.OtherCount = other;
  }

  template <typename TJudge>
  TCensusSums Census(TTorus& grid, TJudge judge) const {
    TCensusSums sums;
    for (int row = 0; row < grid.Rows(); ++row) {
      for (int column = 0; column < grid.Columns(); ++column) {
        TCell& cell = grid.Cell(column, row);
        if (cell.Occupied) {
          CountNeighbours(grid, column, row);
          judge(cell);
          sums.Add(cell);
        }
      }
    }
    return sums;
  }

  // Whether every occupied cell holds the counts of its neighbours, the agent recorded there the
  // satisfaction they give, and `sums` are their sums: what a census leaves, checked.
  bool CensusHolds(const std::vector<TAgent>& agents, const TSatisfaction& satisfied,
                   const TCensusSums& sums) const {
    TCensusSums recounted;
    for (int row = 0; row < grid_->Rows(); ++row) {
      for (int column = 0; column < grid_->Columns(); ++column) {
        const TCell& cell = grid_->Cell(column, row);
        if (!cell.Occupied) {
          continue;
        }
        const auto [same, other] = NeighbourCounts(column, row);
        if (cell.SameCount != same || cell.OtherCount != other ||
            agents[static_cast<std::size_t>(cell.AgentIndex)].Satisfied != satisfied(same, other)) {
          return false;
        }
        recounted.Add(cell);
      }
    }
    return recounted == sums;
  }

 private:
  template <typename TAccepts>
  TTargets<TAccepts> Find(int column, int row, TAccepts accepts) const {
    TTargets<TAccepts> targets{grid_, column, row, accepts};
    for (int dy = -Reach; dy <= Reach && !targets.Any; ++dy) {
      const int reached = grid_->WrapRow(row + dy);
      for (int dx = -Reach; dx <= Reach; ++dx) {
        if (accepts(grid_->Cell(grid_->WrapColumn(column + dx), reached))) {
          targets.Any = true;
          break;
        }
      }
    }
    return targets;
  }

  const TTorus* grid_;
};

}  // namespace segregation
