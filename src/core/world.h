#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "agenten.h"
#include "cell_P.h"
#include "grid_survey.h"
#include "random_source.h"
#include "world_window.h"

namespace segregation {

// An agent count that does not fit on the grid.
class TPopulationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The simulated world: a torus of cells, the population living on it, the centres satisfied
// agents drift toward, and the step that moves them. It reaches its window only through
// TWorldWindow.
class TWorld {
 public:
  static constexpr int CellPitch = 10;    // pixels from one cell to the next
  static constexpr int CellHalfEdge = 5;  // a cell's Size
  static constexpr int AgentRadius = 3;   // an agent's Size
  static constexpr int CenterCount = 10;  // centres in ten-centre mode
  static constexpr int MaxStep = 10;      // largest offset of a jump, per axis
  static constexpr int JumpTries = 100;   // tries of an unsatisfied agent to find a free cell
  static constexpr int DriftTries = 10;   // tries of a satisfied agent to get nearer a centre
  static_assert(TGridSurvey::Reach == MaxStep);

  // A world of gridColumns x gridRows cells (each at least MaxStep) with no population yet.
  // Nothing is drawn until CreateCells.
  TWorld(TWorldWindow& window, int gridColumns, int gridRows,
         TRandomSource random = TRandomSource::FromClock());

  // The grid dimensions for a drawing panel of the given pixel size.
  static int GridExtent(int panelPixels);

  // --- Setup ---------------------------------------------------------------------------------
  // Gives every cell its place on the drawing surface, then lays out the centres.
  void CreateCells();
  // Empties every cell, lays out the centres, gives every cell its distance to the nearest
  // centre and redraws the whole grid. Leaves the population alone.
  void SetupCenters();
  // The agent count typed in the window. Throws TConversionError when the text is not an
  // integer and TPopulationError when the count exceeds the number of cells. Counts of 0 or
  // below mean an empty population.
  int ReadAgentCount() const;
  // Appends `count` new agents (none if count <= 0) and places the whole population anew.
  void CreateAgents(int count);
  // Puts every agent on its own random free cell with a random kind, unsatisfied, and draws it.
  // Cells the population held before are emptied (and drawn empty) first.
  void PlaceAgents();

  // --- Run control ---------------------------------------------------------------------------
  // One step: relocation, census, drift; then the step count goes up and is shown.
  void Step();
  // Starts a new run with the window's agent count and centre mode and switches the timer on.
  // The count is read and checked first: when it is refused, the error propagates and nothing
  // has changed. With a seed, the run is the one that seed gives (see TRandomSource); without,
  // the random source gives the run its seed. Returns the new population size.
  int NewRun(std::optional<std::uint64_t> seed = std::nullopt);
  // Pauses a running simulation or resumes a paused one.
  void PauseOrResume();

  // --- The phases of a step -------------------------------------------------------------------
  // Satisfied agents re-mark their cells; each unsatisfied agent jumps to a free cell found
  // within JumpTries random tries; every agent is drawn; the counts are taken. Stops the timer
  // when no agent was unsatisfied.
  void RelocateUnsatisfied();
  // Every occupied cell counts its neighbours and sets whether its agent is satisfied.
  void UpdateSatisfaction();
  // Fills SameCount and OtherCount of the cell at (column, row).
  void CountNeighbours(int column, int row);
  // Each satisfied agent tries DriftTries jumps to a free cell strictly nearer a centre.
  void DriftTowardCenters();
  // From now on the phases visit the cells one by one, as on grids too wide for the bit rows:
  // the reference the fast phases are tested against. The same seed gives the same run.
  void UsePlainPhases() { survey_.reset(); }

  // --- Changes from outside -------------------------------------------------------------------
  // Records agent `index` in the cell at (column, row): the cell becomes occupied with the
  // agent's kind, as the phases mark cells. Tests place agents by hand with it.
  void Mark(int column, int row, int index);
  // The world keeps what its phases read fast (the grid's bit rows, the census of the cells
  // nothing changed around, which agents are recorded in their cells) in step with its own
  // writes. Whoever writes Occupied, State, CenterDistance, SameCount or OtherCount of a cell, or
  // Column, Row, Kind or Satisfied of an agent, by hand calls this before the world's next
  // operation; builds with assertions on check at every phase and census that it was called.
  void CellsChangedOutside();

  // --- Geometry -------------------------------------------------------------------------------
  // Brings a position that left the grid by less than one grid width back onto it.
  void WrapPosition(int& column, int& row) const;
  // Rounded distance between two points in the plane; the grid's wrapping is ignored.
  static int CellDistance(int x1, int y1, int x2, int y2);

  // --- State ----------------------------------------------------------------------------------
  int GridColumns() const { return gridColumns_; }
  int GridRows() const { return gridRows_; }
  int CellCount() const { return gridColumns_ * gridRows_; }
  TCell& Cell(int column, int row) { return cells_[CellIndex(column, row)]; }
  const TCell& Cell(int column, int row) const { return cells_[CellIndex(column, row)]; }
  std::vector<TAgent>& Agents() { return agents_; }
  const std::vector<TAgent>& Agents() const { return agents_; }
  int SatisfiedCount() const { return satisfiedCount_; }
  int UnsatisfiedCount() const { return unsatisfiedCount_; }
  int StepCount() const { return stepCount_; }
  TRandomSource& Random() { return random_; }
  // The seed of the current run: the same seed, agent count, centre mode and threshold make the
  // same run, step for step.
  std::uint64_t RunSeed() const { return random_.RunSeed(); }

  // --- Measures, as the last census found the world (0 before the first census of a run) -------
  // Like share ("% similar"): of all occupied neighbour cells the agents see, the share of the
  // agent's own kind, in percent; 0 when no agent has a neighbour.
  double LikeShare() const;
  // The mean CenterDistance of the agents' cells, in the units of the centre mode in force
  // (whole cells with ten centres, pixels with the middle centre); 0 without agents.
  double MeanCenterDistance() const;

 private:
  std::size_t CellIndex(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(gridColumns_) +
           static_cast<std::size_t>(column);
  }
  TCell& CellOf(const TAgent& agent) { return Cell(agent.Column, agent.Row); }
  const TCell& CellOf(const TAgent& agent) const { return Cell(agent.Column, agent.Row); }
  int WrapColumn(int column) const {
    return column < 0 ? column + gridColumns_
                      : (column > gridColumns_ - 1 ? column - gridColumns_ : column);
  }
  int WrapRow(int row) const {
    return row < 0 ? row + gridRows_ : (row > gridRows_ - 1 ? row - gridRows_ : row);
  }
  // CellDistance of two points whose squared distance is `square`.
  static int RoundedRoot(int square);

  // Empties a cell, grey and no centre, as every setup leaves it before its distance is set.
  static void ClearForSetup(TCell& cell);
  void LayOutTenCenters();
  // Empties each cell of a row, gives it the distance distanceOf(column) and draws it.
  template <typename TDistanceOf>
  void SetUpRow(int row, TCanvas& canvas, TDistanceOf distanceOf);
  void LayOutMiddleCenter();

  // The phases of a step, on a survey taken since the cells last changed from outside.
  void Relocate();
  // The search of an unsatisfied agent for a free cell, and its jump there.
  void RelocateAgent(int index, TCanvas& canvas);
  // Whether the agent is recorded in its cell, as the phases keep every agent.
  bool Recorded(int index) const;
  // Calls visit(i) for each agent i whose Satisfied is `satisfied`, in index order. The flags are
  // read 64 at a time, ahead of the visits: the phases change none, and a branch on each would
  // be mispredicted wherever satisfied and unsatisfied agents mix. pass(agent) is called for
  // every agent as its flag is read.
  template <typename TPass, typename TVisit>
  void ForEachAgent(bool satisfied, TPass pass, TVisit visit);
  void Census();
  // Sums of a census over the occupied cells.
  struct TCensusSums {
    int Agents = 0;
    int Same = 0;
    int Other = 0;
    std::int64_t Distance = 0;

    // What an occupied cell gives the sums, taken in or back out.
    void Add(const TCell& cell) {
      ++Agents;
      Same += cell.SameCount;
      Other += cell.OtherCount;
      Distance += cell.CenterDistance;
    }
    void Remove(const TCell& cell) {
      --Agents;
      Same -= cell.SameCount;
      Other -= cell.OtherCount;
      Distance -= cell.CenterDistance;
    }
    TCensusSums& operator+=(const TCensusSums& other) {
      Agents += other.Agents;
      Same += other.Same;
      Other += other.Other;
      Distance += other.Distance;
      return *this;
    }
    TCensusSums& operator-=(const TCensusSums& other) {
      Agents -= other.Agents;
      Same -= other.Same;
      Other -= other.Other;
      Distance -= other.Distance;
      return *this;
    }
    friend bool operator==(const TCensusSums&, const TCensusSums&) = default;
  };
  // The census read off the survey's row words, of the cells whose census may have changed;
  // returns the sums over the whole grid.
  TCensusSums CensusOnSurvey();
  // The census on the survey starts again from nothing counted.
  void ForgetSurveyCensus();
  // Whether every occupied cell holds the counts of its neighbours and its agent the
  // satisfaction that follows, and `sums` are their sums (for assertions).
  bool CensusIsCurrent(const TCensusSums& sums);
  void Drift();

  // Mark() from within the world's own phases.
  void MarkCell(int column, int row, int index);
  // MarkCell() for a free cell, without the survey's note.
  static void RecordInFreeCell(TCell& cell, int index, int kind) {
    cell.AgentIndex = index;
    cell.State = kind;
    cell.Occupied = true;
  }
  // The move bookkeeping: clears the agent's cell and redraws it on the phase's canvas, moves the
  // agent to the free cell (column, row) and records it there.
  void MoveAgent(int index, int column, int row, TCanvas& canvas);
  // Up to `tries` random jumps of the agent, drawn from `random`; the first that lands on a cell
  // `accepts` says yes to ends it with that cell in (column, row). Cell by cell, as without a
  // survey.
  template <typename TAccepts>
  bool Jump(TAgent& agent, int tries, TAccepts accepts, TRandomSource& random, int& column,
            int& row);
  // Jump() read off the `targets` of a search, which are the cells `accepts` says yes to (checked
  // in assertions).
  template <typename TAccepts>
  bool JumpToTarget(TAgent& agent, int tries, const TGridSurvey::TTargets& targets,
                    TAccepts accepts, TRandomSource& random, int& column, int& row);
  // Whether a jump of the agent can lead to a cell `accepts` says yes to.
  template <typename TAccepts>
  bool AnyWithinReach(const TAgent& agent, TAccepts accepts) const;
  // CountNeighbours within a census.
  void CountCell(int column, int row);
  // Sets Satisfied of the agent recorded in an occupied cell from the cell's counts.
  void JudgeCell(TCell& cell);
  void TakeSurvey();
  // Whether the bit rows hold what the cells hold (for assertions).
  bool SurveyIsCurrent() const;
  // PlaceAgents() once every cell is empty.
  void PlaceAgentsOnEmptyGrid();
  // Measures start again with a run.
  void ForgetMeasures();

  TWorldWindow& window_;
  int gridColumns_;
  int gridRows_;
  TRandomSource random_;
  std::vector<TCell> cells_;  // row by row
  // The eight wrapped neighbours of every cell, as indices into cells_.
  std::vector<std::array<std::uint16_t, 8>> neighbours_;
  std::vector<TAgent> agents_;
  int satisfiedCount_ = 0;
  int unsatisfiedCount_ = 0;
  int stepCount_ = 0;

  // The census on the survey: its sums over the whole grid and, per row, the sums over the row
  // and the cells it counted (bit c for column c), whose counts it takes back out when they change.
  TCensusSums surveySums_;
  std::vector<TCensusSums> surveyRowSums_;
  std::vector<std::uint64_t> surveyCounted_;

  // Sums of the last census over the occupied cells, for the measures.
  TCensusSums census_;

  // Room for the smallest squared distance to a centre of each cell of a row, during a setup.
  std::vector<int> nearestSquare_;
  // The same in 16 bits, on grids where every squared distance between two cells fits them:
  // room for each centre's squared column offsets and for a row's smallest squares, and the
  // rounded root (CellDistance, at most 181) of every square that can occur. Empty on other
  // grids.
  std::vector<std::int16_t> centerColumnSquares_;
  std::vector<std::int16_t> nearestShortSquare_;
  std::vector<std::uint8_t> rootOfSquare_;
  // The grid in row words; none on grids too wide for them, which go cell by cell.
  std::optional<TGridSurvey> survey_;
  // Every agent is recorded in its own cell, as a placement leaves the population and the
  // phases keep it, so relocation finds no satisfied agent's cell to mark again. False from a
  // change from outside, a hand Mark() or a centre setup (which empties the cells under the
  // population) until the next placement.
  bool agentsRecorded_ = false;
  // Whether an agent is satisfied, by its cell's SameCount * 9 + OtherCount, at a threshold.
  std::array<bool, 81> satisfiedAt_{};
  double judgedThreshold_ = 0;
  bool judged_ = false;
};

// The threshold in percent as the window writes it for a track-bar position of `eighths`.
std::string ThresholdPercentText(int eighths, std::string_view decimalSeparator);

}  // namespace segregation
