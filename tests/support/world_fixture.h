#pragma once

#include <cstdint>

#include "recording_window.h"
#include "world.h"

namespace segregation::test {

// An agent of the given kind standing in the cell at (column, row), as placement leaves it.
inline TAgent AgentAt(int column, int row, int kind, bool satisfied = false) {
  TAgent agent;
  agent.Column = column;
  agent.Row = row;
  agent.PositionX = 10 * column + 5;
  agent.PositionY = 10 * row + 5;
  agent.Size = 3;
  agent.Kind = kind;
  agent.Satisfied = satisfied;
  return agent;
}

// Appends an agent of the given kind at (column, row) to the world's population and records it
// in its cell, as a write from outside the world's phases. Returns its index.
inline int PutAgent(TWorld& world, int column, int row, int kind, bool satisfied = false) {
  world.Agents().push_back(AgentAt(column, row, kind, satisfied));
  const int index = static_cast<int>(world.Agents().size()) - 1;
  world.Mark(column, row, index);
  return index;
}

// A seeded 40 x 40 world on a recording window.
struct TWorldFixture {
  explicit TWorldFixture(std::uint64_t seed = 1)
      : World(Window, 40, 40, TRandomSource::Seeded(seed)) {}

  // What the window does at start: cells, centres, then the population of the agent-count text.
  void Start() {
    World.CreateCells();
    World.CreateAgents(World.ReadAgentCount());
  }

  // Cells and centres only, for hand-placed populations.
  void StartEmpty() {
    Window.AgentCount = "0";
    Start();
  }

  // Appends an agent of the given kind at (column, row) and records it in its cell.
  int PutAgent(int column, int row, int kind, bool satisfied = false) {
    return test::PutAgent(World, column, row, kind, satisfied);
  }

  TRecordingWindow Window;
  TWorld World;
};

}  // namespace segregation::test
