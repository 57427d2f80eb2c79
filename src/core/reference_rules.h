#pragma once

#include <cstdint>
#include <vector>

#include "agenten.h"
#include "cell_P.h"
#include "census.h"
#include "random_source.h"
#include "run.h"
#include "torus.h"

namespace segregation {

// The rules of the model, written as they read: one cell, one agent and one try at a time, with
// nothing kept from one step to the next but the cells, the agents and the random source. TWorld
// (world.h) runs the same rules fast, reading the grid through row words and searching ahead of
// its draws; it is tested against this class run for run: the same seed and settings give the
// same agents, cells, counts, records and random draws here and there, step after step.
//
// Where a reader might expect otherwise, the rules choose:
// - One agent per cell. Placement draws a cell for each agent in turn, again and again until the
//   cell is free, and records the agent there; an agent only ever moves to a free cell. No two
//   agents share a cell, every agent is recorded in its own, and the first relocation after a
//   setup finds the population's cells taken.
// - A refused setup changes nothing. NewRun() checks the settings first and throws
//   TSettingsError before anything of the world, the random source included, has changed.
// - One draw when boxed in. A search for a cell to jump to (relocation's JumpTries tries, drift's
//   DriftTries) that has no cell within reach it could take makes one try, which fails, instead
//   of all its tries, which would all fail: the agent keeps the step of that try and the random
//   source gives one draw. A search with some cell within reach makes its tries until one lands.
// - Batched draws. The two offsets of a step (StepX, then StepY, each in -MaxStep .. MaxStep) come
//   as one draw of a pair from the random source's batches (TAgent::ChangeHeading,
//   TRandomSource::TwoBelowBatched): as uniform and independent as two draws, for fewer draws of
//   the source. A seed's run depends on it.
// - A run has one seed. The centre setup seeds the random source with the run's seed s, the
//   placement reseeds it with s + 1 (TRandomSource); a run without a seed of its own takes the
//   source's next.
// - A step that finds no agent unsatisfied in its relocation stops the run and still completes
//   its census and drift. A threshold set during a run counts from the next census on; a step's
//   record gives the threshold its census judged by.
// - Distances to a centre are measured in the plane, not around the torus: in cells with ten
//   centres, in pixels of the drawing panel (ten to a cell) with the middle centre, which is what
//   drift compares. The measure of a step, the agents' mean distance to their centre, is in cells
//   in both modes (CellsToCenter).
class TReferenceRules {
 public:
  static constexpr int CenterCount = 10;     // centres in ten-centre mode
  static constexpr int MaxStep = 10;         // largest offset of a jump, per axis
  static constexpr int JumpTries = 100;      // tries of an unsatisfied agent to find a free cell
  static constexpr int DriftTries = 10;      // tries of a satisfied agent to get nearer a centre
  static constexpr int NoCenterYet = 10000;  // a distance beyond every distance on a grid
  static constexpr int PixelsPerCell = 10;   // the middle centre's unit: the drawing panel's

  explicit TReferenceRules(int gridColumns = StandardColumns, int gridRows = StandardRows,
                           TRandomSource random = TRandomSource::FromClock());

  // --- A run ---------------------------------------------------------------------------------
  // Checks the settings, then lays out the centres and places the population.
  void NewRun(const TRunSettings& settings);
  // Relocation, census, drift; the step is counted.
  TStepRecord Step();
  void SetThresholdEighths(int eighths);
  void PauseOrResume();

  // --- The rules, one at a time ----------------------------------------------------------------
  // Empties every cell, lays out the centres and gives every cell its distance to the nearest.
  void SetupCenters();
  // Empties the population's cells, then puts each agent on a random free cell with a random kind,
  // unsatisfied, recorded there.
  void PlaceAgents();
  // Satisfied agents record themselves in their cells again; each unsatisfied agent jumps to a
  // free cell within JumpTries tries. Counts both; stops the run when none was unsatisfied.
  void RelocateUnsatisfied();
  // Every occupied cell counts its neighbours, and the agent recorded there is judged.
  void UpdateSatisfaction();
  // Of the eight cells around (column, row), wrapped at the edges, the occupied ones of the
  // cell's State go to its SameCount, the other occupied ones to its OtherCount.
  void CountNeighbours(int column, int row);
  // Each satisfied agent, in list order, jumps to a free cell strictly nearer a centre within
  // DriftTries tries.
  void DriftTowardCenters();

  // --- What is read --------------------------------------------------------------------------
  const TTorus& Grid() const { return grid_; }
  const TCell& Cell(int column, int row) const { return grid_.Cell(column, row); }
  const std::vector<TAgent>& Agents() const { return agents_; }
  const TRunSettings& Settings() const { return settings_; }
  int ThresholdEighths() const { return thresholdEighths_; }
  int StepCount() const { return stepCount_; }
  int SatisfiedCount() const { return satisfiedCount_; }
  int UnsatisfiedCount() const { return unsatisfiedCount_; }
  bool Running() const { return running_; }
  bool StoppedByItself() const { return stoppedByItself_; }
  TStepRecord Record() const;
  TRandomSource& Random() { return random_; }

 private:
  // Up to `tries` jumps of the agent, each a new step (ChangeHeading) to the cell it leads to;
  // the first cell `takes` accepts ends them, in (column, row). Boxed in, one try.
  template <typename TTakes>
  bool Jump(TAgent& agent, int tries, TTakes takes, int& column, int& row);
  // The move: the agent's cell is emptied, the agent moves to (column, row) and is recorded there.
  void Move(int index, int column, int row);
  // The cell at (column, row) is occupied by agent `index`, of its kind.
  void RecordIn(int column, int row, int index);

  TTorus grid_;
  TRandomSource random_;
  TRunSettings settings_;
  std::vector<TAgent> agents_;
  int thresholdEighths_ = settings_.ThresholdEighths;
  int judgedEighths_ = thresholdEighths_;
  int stepCount_ = 0;
  int satisfiedCount_ = 0;
  int unsatisfiedCount_ = 0;
  bool running_ = false;
  bool stoppedByItself_ = false;
  TCensusSums census_;  // of the last census, for the step's measures
};

}  // namespace segregation
