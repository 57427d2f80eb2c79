/*
 * Plays a run on a wrapped grid, drawing its chances from one random source, so the order of draws
 * is part of the result. NewRun() lays out centres and agents; Step() then relocates, takes the
 * census and drifts. The population is held twice, as agents with a position and as cells with
 * Occupied, State and AgentIndex, and RecordIn() and Move() keep the two in agreement. The
 * Satisfied flag links the phases: the census sets it, the same step's drift and the next step's
 * relocation read it.
 */
#include "reference_rules.h"

#include <array>
#include <cmath>

namespace segregation {

TReferenceRules::TReferenceRules(int gridColumns, int gridRows, TRandomSource random)
    : grid_(gridColumns, gridRows, MaxStep), random_(random) {}

// --- A run -------------------------------------------------------------------------------------

void TReferenceRules::NewRun(const TRunSettings& settings) {
  CheckSettings(settings, grid_.CellCount());
  settings_ = settings;
  thresholdEighths_ = settings.ThresholdEighths;
  if (settings.Seed) {
    random_.SetNextRunSeed(*settings.Seed);
  }
  stepCount_ = 0;
  satisfiedCount_ = 0;
  unsatisfiedCount_ = 0;
  // Cleared before the later resize, so that no agent of the last run carries its heading or flag
  // over.
  agents_.clear();
  SetupCenters();
  // Read after SetupCenters(), whose StartRun() settles the seed. Settings() then names the seed
  // even when the caller gave none.
  settings_.Seed = random_.RunSeed();
  agents_.resize(static_cast<std::size_t>(settings.Agents));
  PlaceAgents();
  running_ = true;
  stoppedByItself_ = false;
}

TStepRecord TReferenceRules::Step() {
  RelocateUnsatisfied();
  UpdateSatisfaction();
  DriftTowardCenters();
  ++stepCount_;
  return Record();
}

// The counts are those relocation met, from before this step's census. The first step with 800
// agents therefore gives 0 satisfied and 800 unsatisfied, because placement leaves every flag
// false.
TStepRecord TReferenceRules::Record() const {
  return {stepCount_,
          satisfiedCount_,
          unsatisfiedCount_,
          census_.LikeShare(),
          census_.MeanCellsToCenter(),
          judgedEighths_};
}

void TReferenceRules::SetThresholdEighths(int eighths) {
  CheckThreshold(eighths);
  thresholdEighths_ = eighths;
}

void TReferenceRules::PauseOrResume() {
  running_ = !running_;
  stoppedByItself_ = false;
}

// --- Setup -------------------------------------------------------------------------------------

void TReferenceRules::SetupCenters() {
  random_.StartRun();
  census_ = {};
  std::array<int, CenterCount> centerColumn{};
  std::array<int, CenterCount> centerRow{};
  int centers = 1;
  if (settings_.TenCenters) {
    centers = CenterCount;
    for (int k = 0; k < CenterCount; ++k) {
      centerColumn[k] =
          static_cast<int>(random_.Below(static_cast<std::uint32_t>(grid_.Columns())));
      centerRow[k] = static_cast<int>(random_.Below(static_cast<std::uint32_t>(grid_.Rows())));
    }
  } else {
    // Halves round to even in the default rounding mode: 40 columns give 20, 5 give 2 and 7 give
    // 4.
    centerColumn[0] = static_cast<int>(std::nearbyint(grid_.Columns() / 2.0));
    centerRow[0] = static_cast<int>(std::nearbyint(grid_.Rows() / 2.0));
  }
  // With the middle centre, drift compares distances between the cells' pixel centres.
  const int unit = settings_.TenCenters ? 1 : PixelsPerCell;
  for (int row = 0; row < grid_.Rows(); ++row) {
    for (int column = 0; column < grid_.Columns(); ++column) {
      TCell& cell = grid_.Cell(column, row);
      cell.Occupied = false;
      cell.IsCenter = false;
      cell.CenterDistance = NoCenterYet;
      cell.CellsToCenter = NoCenterYet;
      for (int k = 0; k < centers; ++k) {
        // Coordinates are scaled before measuring: with the middle centre, column 23 against 20
        // becomes 230 against 200. With ten centres the unit is 1 and this equals the distance in
        // cells below.
        const int distance = TTorus::CellDistance(unit * column, unit * row, unit * centerColumn[k],
                                                  unit * centerRow[k]);
        if (distance < cell.CenterDistance) {
          cell.CenterDistance = distance;
        }
        const int cells = TTorus::CellDistance(column, row, centerColumn[k], centerRow[k]);
        if (cells < cell.CellsToCenter) {
          cell.CellsToCenter = cells;
        }
      }
    }
  }
  // Marked after the loop above, which clears IsCenter everywhere. Two centres may be drawn on one
  // cell, so fewer than ten cells can end up marked.
  for (int k = 0; k < centers; ++k) {
    grid_.Cell(centerColumn[k], centerRow[k]).IsCenter = true;
  }
}

void TReferenceRules::PlaceAgents() {
  for (TCell& cell : grid_.Cells()) {
    cell.Occupied = false;
  }
  random_.Reseed();
  const auto columns = static_cast<std::uint32_t>(grid_.Columns());
  const auto rows = static_cast<std::uint32_t>(grid_.Rows());
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    TAgent& agent = agents_[i];
    // Ends only because CheckSettings() has refused more agents than cells. On a full grid of 1600
    // cells the last agent needs some 1600 tries on average.
    do {
      agent.Column = static_cast<int>(random_.Below(columns));
      agent.Row = static_cast<int>(random_.Below(rows));
    } while (grid_.Cell(agent.Column, agent.Row).Occupied);
    agent.Kind = static_cast<int>(random_.Below(2));
    agent.Satisfied = false;
    // Comes after the kind is drawn, since RecordIn() copies it into the cell's State.
    RecordIn(agent.Column, agent.Row, static_cast<int>(i));
  }
}

// --- The phases of a step ------------------------------------------------------------------------

void TReferenceRules::RelocateUnsatisfied() {
  satisfiedCount_ = 0;
  unsatisfiedCount_ = 0;
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    TAgent& agent = agents_[i];
    const int index = static_cast<int>(i);
    if (agent.Satisfied) {
      RecordIn(agent.Column, agent.Row, index);
      ++satisfiedCount_;
      continue;
    }
    ++unsatisfiedCount_;
    int column = 0;
    int row = 0;
    const auto free = [](const TCell& cell) { return !cell.Occupied; };
    // An agent that finds nothing stays where it is, still recorded there. A successful move frees
    // the old cell at once, so agents later in the list can take it in the same pass.
    if (Jump(agent, JumpTries, free, column, row)) {
      Move(index, column, row);
    }
  }
  if (unsatisfiedCount_ == 0) {
    running_ = false;
    stoppedByItself_ = true;
  }
}

void TReferenceRules::UpdateSatisfaction() {
  // Held for the whole census and for Record(), so a threshold set after the step does not relabel
  // it.
  judgedEighths_ = thresholdEighths_;
  const double threshold = TRunSettings::ThresholdPercentOf(judgedEighths_);
  census_ = {};
  for (int row = 0; row < grid_.Rows(); ++row) {
    for (int column = 0; column < grid_.Columns(); ++column) {
      TCell& cell = grid_.Cell(column, row);
      if (cell.Occupied) {
        CountNeighbours(column, row);
        // Judging order does not matter: the counts depend on Occupied and State, which this loop
        // leaves alone.
        agents_[static_cast<std::size_t>(cell.AgentIndex)].Satisfied =
            TSatisfaction::Satisfied(cell.SameCount, cell.OtherCount, threshold);
        census_.Add(cell);
      }
    }
  }
}

void TReferenceRules::CountNeighbours(int column, int row) {
  TCell& home = grid_.Cell(column, row);
  home.SameCount = 0;
  home.OtherCount = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      int neighbourColumn = column + dx;
      int neighbourRow = row + dy;
      // At column 0 of 40, the neighbour at dx = -1 is column 39.
      grid_.WrapPosition(neighbourColumn, neighbourRow);
      const TCell& neighbour = grid_.Cell(neighbourColumn, neighbourRow);
      if ((dx != 0 || dy != 0) && neighbour.Occupied) {
        if (neighbour.State == home.State) {
          ++home.SameCount;
        } else {
          ++home.OtherCount;
        }
      }
    }
  }
}

void TReferenceRules::DriftTowardCenters() {
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    TAgent& agent = agents_[i];
    if (!agent.Satisfied) {
      continue;
    }
    // Taken before any try. An agent at distance 0 has no nearer cell, so its search is the single
    // failing try.
    const int distance = grid_.Cell(agent.Column, agent.Row).CenterDistance;
    const auto freeAndNearer = [distance](const TCell& cell) {
      return !cell.Occupied && cell.CenterDistance < distance;
    };
    int column = 0;
    int row = 0;
    if (Jump(agent, DriftTries, freeAndNearer, column, row)) {
      // Neither the census nor the Satisfied flag is taken again after this move: the record
      // describes the positions before drift, and the next relocation trusts the flag.
      Move(static_cast<int>(i), column, row);
    }
  }
}

template <typename TTakes>
bool TReferenceRules::Jump(TAgent& agent, int tries, TTakes takes, int& column, int& row) {
  bool withinReach = false;
  // Looks at all 21 x 21 offsets without drawing. The range must cover every step ChangeHeading()
  // can give, or the cut to one try could lose a reachable cell.
  for (int dy = -MaxStep; dy <= MaxStep; ++dy) {
    for (int dx = -MaxStep; dx <= MaxStep; ++dx) {
      int reachedColumn = agent.Column + dx;
      int reachedRow = agent.Row + dy;
      grid_.WrapPosition(reachedColumn, reachedRow);
      withinReach = withinReach || takes(grid_.Cell(reachedColumn, reachedRow));
    }
  }
  if (!withinReach) {
    tries = 1;  // which fails
  }
  for (int attempt = 0; attempt < tries; ++attempt) {
    agent.ChangeHeading(random_, MaxStep);
    // Each try starts from the agent's own cell, so failed tries do not add up to a longer way.
    // After a failure, column and row hold the last cell tried, not a target.
    column = agent.Column + agent.StepX;
    row = agent.Row + agent.StepY;
    grid_.WrapPosition(column, row);
    if (takes(grid_.Cell(column, row))) {
      return true;
    }
  }
  return false;
}

void TReferenceRules::Move(int index, int column, int row) {
  TAgent& agent = agents_[static_cast<std::size_t>(index)];
  // Must precede the new position, which overwrites the only note of the old cell. State and
  // AgentIndex stay behind there and count only while Occupied is set.
  grid_.Cell(agent.Column, agent.Row).Occupied = false;
  agent.Column = column;
  agent.Row = row;
  RecordIn(column, row, index);
}

void TReferenceRules::RecordIn(int column, int row, int index) {
  TCell& cell = grid_.Cell(column, row);
  cell.Occupied = true;
  cell.State = agents_[static_cast<std::size_t>(index)].Kind;
  cell.AgentIndex = index;
}

}  // namespace segregation
