#pragma once

#include <cstddef>
#include <vector>

#include "world.h"

namespace segregation {

// Cells and agents of a world written by hand, as tests build worlds: while the edit lasts its
// Cell() and Agent() may be written freely; when it ends, the world takes in what changed.
class TWorldEdit {
 public:
  explicit TWorldEdit(TWorld& world) : world_(&world) {}
  ~TWorldEdit() { world_->TakeInEdits(); }
  TWorldEdit(const TWorldEdit&) = delete;
  TWorldEdit& operator=(const TWorldEdit&) = delete;

  TCell& Cell(int column, int row) { return world_->grid_.CellsToEdit().Cell(column, row); }
  TAgent& Agent(int index) { return world_->agents_[static_cast<std::size_t>(index)]; }
  std::vector<TAgent>& Agents() { return world_->agents_; }
  // Appends an agent of the given kind at (column, row) and records it in that cell, as the
  // phases mark cells. Returns its index.
  int AddAgent(int column, int row, int kind, bool satisfied = false) {
    TAgent agent;
    agent.Column = column;
    agent.Row = row;
    agent.Kind = kind;
    agent.Satisfied = satisfied;
    world_->agents_.push_back(agent);
    const int index = static_cast<int>(world_->agents_.size()) - 1;
    Mark(column, row, index);
    return index;
  }
  // Records agent `index` in the cell at (column, row), as the phases mark cells.
  void Mark(int column, int row, int index) {
    TCell& cell = Cell(column, row);
    cell.AgentIndex = index;
    cell.State = Agent(index).Kind;
    cell.Occupied = true;
  }

 private:
  TWorld* world_;
};

namespace test {

// An edit of the world's cells and agents, which it takes in when the edit ends.
inline TWorldEdit Edit(TWorld& world) {
  return TWorldEdit(world);
}

}  // namespace test
}  // namespace segregation
