/*
 * Lets a test check in one assertion that a world's agent list and its grid agree, first going
 * from agents to cells, then from cells back to agents, and describing the first mismatch found.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world.h"

namespace segregation::test {

// The world's bookkeeping is sound: every agent stands on its own cell, that cell is marked and
// records the agent's index and kind, and the marked cells are
// exactly the agents' cells.
inline ::testing::AssertionResult OccupancyIsSound(const TWorld& world) {
  const auto& agents = world.Agents();
  // One entry a cell, row by row; -1 means no agent, since 0 is a valid agent index.
  std::vector<int> standing(static_cast<std::size_t>(world.CellCount()), -1);
  for (std::size_t i = 0; i < agents.size(); ++i) {
    const TAgent& a = agents[i];
    // Must precede the indexing: with 40 columns, column 40 of row 0 would give 40, the entry of
    // column 0 in row 1.
    if (a.Column < 0 || a.Column >= world.GridColumns() || a.Row < 0 || a.Row >= world.GridRows()) {
      return ::testing::AssertionFailure() << "agent " << i << " is off the grid";
    }
    int& slot = standing[static_cast<std::size_t>(a.Row * world.GridColumns() + a.Column)];
    if (slot >= 0) {
      return ::testing::AssertionFailure()
             << "agents " << slot << " and " << i << " share (" << a.Column << ", " << a.Row << ")";
    }
    slot = static_cast<int>(i);
    const TCell& cell = world.Cell(a.Column, a.Row);
    if (!cell.Occupied || cell.AgentIndex != static_cast<int>(i) || cell.State != a.Kind) {
      return ::testing::AssertionFailure()
             << "cell (" << a.Column << ", " << a.Row << ") does not record agent " << i;
    }
  }
  // The first pass proved every agent's cell marked, so this one finds marks left on cells where
  // no agent stands.
  for (int row = 0; row < world.GridRows(); ++row) {
    for (int column = 0; column < world.GridColumns(); ++column) {
      const bool hasAgent =
          standing[static_cast<std::size_t>(row * world.GridColumns() + column)] >= 0;
      if (world.Cell(column, row).Occupied != hasAgent) {
        return ::testing::AssertionFailure() << "cell (" << column << ", " << row << ") is marked "
                                             << world.Cell(column, row).Occupied << " but holds "
                                             << (hasAgent ? "an agent" : "none");
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace segregation::test
