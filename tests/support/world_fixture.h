#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "run.h"
#include "world.h"
#include "world_edit.h"

namespace segregation::test {

// Appends an agent of the given kind at (column, row) to the world's population and records it
// in its cell, as an edit from outside the world's phases. Returns its index.
inline int PutAgent(TWorld& world, int column, int row, int kind, bool satisfied = false) {
  return test::Edit(world).AddAgent(column, row, kind, satisfied);
}

// Settings of the given agent count, centre mode and threshold.
inline TRunSettings SettingsOf(int agents, bool tenCenters = true, int eighths = 3) {
  TRunSettings settings;
  settings.Agents = agents;
  settings.TenCenters = tenCenters;
  settings.ThresholdEighths = eighths;
  return settings;
}

// A seeded 40 x 40 world, with the window's settings at start until a test changes them.
struct TWorldFixture {
  explicit TWorldFixture(std::uint64_t seed = 1) : World(40, 40, TRandomSource::Seeded(seed)) {}

  // A new run with the settings: centres, then the population.
  void Start() { World.NewRun(Settings); }

  // Cells and centres only, for hand-placed populations.
  void StartEmpty() {
    Settings.Agents = 0;
    Start();
  }

  // Appends an agent of the given kind at (column, row) and records it in its cell.
  int PutAgent(int column, int row, int kind, bool satisfied = false) {
    return test::PutAgent(World, column, row, kind, satisfied);
  }

  TRunSettings Settings;
  TWorld World;
};

// A world for the tests that run over many grids: its size, population, centre mode and
// threshold in eighths.
struct TGridCase {
  int Columns, Rows, Agents;
  bool TenCenters;
  int Eighths;
};

inline void PrintTo(const TGridCase& c, std::ostream* os) {
  *os << c.Columns << " x " << c.Rows << ", " << c.Agents << " agents, "
      << (c.TenCenters ? "ten centres" : "middle centre") << ", threshold " << c.Eighths << "/8";
}

// The case's world, seeded, with the case's settings (and this threshold), set up as a new run.
struct TCaseWorld {
  TCaseWorld(const TGridCase& c, std::uint64_t seed, int eighths)
      : World(c.Columns, c.Rows, TRandomSource::Seeded(seed)) {
    World.NewRun(SettingsOf(c.Agents, c.TenCenters, eighths));
  }

  TWorld World;
};

}  // namespace segregation::test
