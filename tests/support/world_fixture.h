#pragma once

#include <cstdint>
#include <ostream>
#include <string>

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

// A world for the tests that run over many grids: its size, population, centre mode and
// threshold.
struct TGridCase {
  int Columns, Rows, Agents;
  bool TenCenters;
  const char* Threshold;
};

inline void PrintTo(const TGridCase& c, std::ostream* os) {
  *os << c.Columns << " x " << c.Rows << ", " << c.Agents << " agents, "
      << (c.TenCenters ? "ten centres" : "middle centre") << ", threshold " << c.Threshold;
}

// The case's world, seeded, on a recording window with the case's settings (and this threshold),
// set up as the program sets it up: cells, centres, then the population.
struct TCaseWorld {
  TCaseWorld(const TGridCase& c, std::uint64_t seed, const char* threshold)
      : World(Window, c.Columns, c.Rows, TRandomSource::Seeded(seed)) {
    Window.AgentCount = std::to_string(c.Agents);
    Window.TenCentersChecked = c.TenCenters;
    Window.Threshold = threshold;
    World.CreateCells();
    World.CreateAgents(World.ReadAgentCount());
  }

  TRecordingWindow Window;
  TWorld World;
};

}  // namespace segregation::test
