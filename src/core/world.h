#pragma once

#include <cstdint>
#include <vector>

#include "agenten.h"
#include "cell_P.h"
#include "census.h"
#include "center_field.h"
#include "grid.h"
#include "random_source.h"
#include "reference_rules.h"
#include "run.h"

namespace segregation {

// The simulated world: a torus of cells, the population living on it, the centres satisfied
// agents drift toward, and the step that moves them. It knows no front end: a run's settings come
// in as values, each step gives back its record, and whoever shows the world reads its cells and
// agents, told which cells changed.
//
// The rules it follows read plainly in TReferenceRules (reference_rules.h), which says too where
// they choose what a reader might not expect; this class runs the same rules fast and is tested
// against that one run for run.
//
// A step is three phases (Step()): RelocateUnsatisfied, where each unsatisfied agent jumps to a
// random free cell; UpdateSatisfaction, where every agent recorded in a cell is judged by its
// neighbours (TSatisfaction); and DriftTowardCenters, where each satisfied agent tries to jump to
// a free cell nearer a centre. A run stops by itself at the first step that finds no agent
// unsatisfied. The grid (grid.h) keeps the cells and their fast index and hands the phases the
// searches that serve it; every move goes through it.
class TWorld {
 public:
  static constexpr int CenterCount = TReferenceRules::CenterCount;
  static constexpr int MaxStep = TReferenceRules::MaxStep;
  static constexpr int JumpTries = TReferenceRules::JumpTries;
  static constexpr int DriftTries = TReferenceRules::DriftTries;
  static_assert(TGrid::Reach == MaxStep);

  // A world of gridColumns x gridRows cells (each at least MaxStep), empty, with no run yet. Runs
  // without a seed of their own take theirs from `random` (see TRandomSource).
  explicit TWorld(int gridColumns = StandardColumns, int gridRows = StandardRows,
                  TRandomSource random = TRandomSource::FromClock());

  // --- Runs ----------------------------------------------------------------------------------
  // Starts a new run with these settings, running: lays out the centres, then places the
  // population. Throws TSettingsError for settings a run cannot have; nothing changes then.
  void NewRun(const TRunSettings& settings);
  // One step: relocation, census, drift. Runs whether or not the run is running; a step that
  // finds no agent unsatisfied stops the run.
  TStepRecord Step();
  // Whether the run goes on step after step: from a new run until it stops by itself or is paused.
  bool Running() const { return running_; }
  // Whether the last step stopped the run (until it is resumed or a new run starts).
  bool StoppedByItself() const { return stoppedByItself_; }
  // Pauses a running run or resumes a paused or stopped one.
  void PauseOrResume();
  // The threshold from the next census on (the run's threshold may change while it runs).
  // Throws TSettingsError outside 0 to 8.
  void SetThresholdEighths(int eighths);
  int ThresholdEighths() const { return thresholdEighths_; }
  // The settings the current run was set up with, its seed included: a new run with them is the
  // same run again (as long as the threshold is not moved during it).
  const TRunSettings& Settings() const { return settings_; }
  // The seed of the current run: the same seed and settings make the same run, step for step.
  std::uint64_t RunSeed() const { return random_.RunSeed(); }
  int StepCount() const { return stepCount_; }
  // The agents the last relocation found satisfied and unsatisfied.
  int SatisfiedCount() const { return satisfiedCount_; }
  int UnsatisfiedCount() const { return unsatisfiedCount_; }
  // The measures of the last census (0 before the first census of a run).
  double LikeShare() const { return census_.LikeShare(); }
  double MeanCenterDistance() const { return census_.MeanCellsToCenter(); }
  // The record of the last step.
  TStepRecord Record() const;

  // --- What a view reads ---------------------------------------------------------------------
  int GridColumns() const { return grid_.Columns(); }
  int GridRows() const { return grid_.Rows(); }
  int CellCount() const { return grid_.CellCount(); }
  const TGrid& Grid() const { return grid_; }
  const TCell& Cell(int column, int row) const { return grid_.Cell(column, row); }
  const std::vector<TAgent>& Agents() const { return agents_; }
  // From now on the world keeps which cells change (off by default: a front end that draws
  // nothing pays nothing for it).
  void TrackChanges(bool track) { grid_.TrackChanges(track); }
  // Calls changed(column, row) for every cell whose occupancy, agent or centre changed since the
  // last ClearChanges() (every cell after a new run, when too many changes piled up, or when
  // changes are not tracked); a cell may come more than once. Every agent stands in a cell recorded
  // as its own, so a view that redraws these cells from their state shows the world as it is.
  template <typename TChanged>
  void ForEachChangedCell(TChanged changed) const {
    grid_.ForEachChangedCell(changed);
  }
  void ClearChanges() { grid_.ClearChanges(); }

  // --- The rules, one at a time ----------------------------------------------------------------
  // Empties every cell, lays out the centres of the run's centre mode and gives every cell its
  // distance to the nearest centre. Leaves the population where it stands, unrecorded.
  void SetupCenters();
  // Puts every agent on its own random free cell with a random kind, unsatisfied. Cells the
  // population held before are emptied first.
  void PlaceAgents();
  // Satisfied agents re-mark their cells; each unsatisfied agent jumps to a free cell found
  // within JumpTries random tries; the counts are taken. Stops the run when no agent was
  // unsatisfied.
  void RelocateUnsatisfied();
  // Every occupied cell counts its neighbours and sets whether its agent is satisfied.
  void UpdateSatisfaction();
  // Fills SameCount and OtherCount of the cell at (column, row).
  void CountNeighbours(int column, int row);
  // Each satisfied agent tries DriftTries jumps to a free cell strictly nearer a centre.
  void DriftTowardCenters();
  // From now on the census and the searches visit the cells one by one (TPlainRules), as on
  // grids too wide for the fast index's row words. The same seed gives the same run.
  void UsePlainRules() { grid_.UsePlainRules(); }
  TRandomSource& Random() { return random_; }

 private:
  // Cells and agents written by hand, as tests build worlds (tests/support/world_edit.h); the
  // world takes in what changed when the edit ends (TakeInEdits).
  friend class TWorldEdit;

  // The relocation and the drift on the searches the grid hands them.
  template <typename TSearch>
  void Relocate(TSearch& search);
  template <typename TSearch>
  void RelocateAgent(TSearch& search, int index);
  template <typename TSearch>
  void Drift(TSearch& search);

  // Up to `tries` random jumps of the agent, drawn from `random`: each draws a new step
  // (ChangeHeading) and lands on the cell it leads to, and the first that lands on one of
  // `targets` ends it, with that cell in (column, row). When no cell within reach is a target,
  // every try must fail, and only the last one is drawn.
  template <typename TTargets>
  bool JumpToTarget(TAgent& agent, int tries, const TTargets& targets, TRandomSource& random,
                    int& column, int& row);
  // Calls visit(i) for each agent i whose Satisfied is `satisfied`, in index order. The flags are
  // read 64 at a time, ahead of the visits: the phases change none, and a branch on each would
  // be mispredicted wherever satisfied and unsatisfied agents mix.
  template <typename TVisit>
  void ForEachAgent(bool satisfied, TVisit visit);
  // The move: the agent leaves its cell for the free cell (column, row) and is recorded there.
  void MoveAgent(int index, int column, int row);

  // PlaceAgents() once every cell is empty.
  void PlaceAgentsOnEmptyGrid();
  // After edits from outside: the grid takes in its cells afresh and no agent is trusted to be
  // recorded.
  void TakeInEdits();

  TGrid grid_;
  TCenterField centers_;
  TRandomSource random_;
  TRunSettings settings_;
  int thresholdEighths_ = settings_.ThresholdEighths;  // in force from the next census on
  int judgedEighths_ = thresholdEighths_;              // the last census's
  std::vector<TAgent> agents_;
  bool running_ = false;
  bool stoppedByItself_ = false;
  int satisfiedCount_ = 0;
  int unsatisfiedCount_ = 0;
  int stepCount_ = 0;
  TSatisfaction satisfied_;
  // Sums of the last census over the occupied cells, for the measures.
  TCensusSums census_;

  // Every agent is recorded in its own cell, as a placement leaves the population and the
  // phases keep it, so relocation finds no satisfied agent's cell to mark again. False from an
  // edit or a centre setup (which empties the cells under the population) until the next
  // placement.
  bool agentsRecorded_ = false;
};

}  // namespace segregation
