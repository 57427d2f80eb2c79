#include "world.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace segregation {

TWorld::TWorld(int gridColumns, int gridRows, TRandomSource random)
    : grid_(gridColumns, gridRows, MaxStep), random_(random), plain_(grid_) {
  // A step allocates nothing: room for a population that fills the grid is made here.
  agents_.reserve(static_cast<std::size_t>(CellCount()));
  changedCells_.reserve(static_cast<std::size_t>(4 * CellCount()));
  nearestSquare_.resize(static_cast<std::size_t>(gridColumns));
  const int farthestSquare =
      (gridColumns - 1) * (gridColumns - 1) + (gridRows - 1) * (gridRows - 1);
  if (farthestSquare <= std::numeric_limits<std::int16_t>::max()) {
    centerColumnSquares_.resize(static_cast<std::size_t>(CenterCount * gridColumns));
    nearestShortSquare_.resize(static_cast<std::size_t>(gridColumns));
    rootOfSquare_.resize(static_cast<std::size_t>(farthestSquare) + 1);
    for (std::size_t square = 0; square < rootOfSquare_.size(); ++square) {
      rootOfSquare_[square] =
          static_cast<std::uint8_t>(TGrid::RoundedRoot(static_cast<int>(square)));
    }
  }
  if (TGridSurvey::Fits(gridColumns)) {
    survey_.emplace(gridColumns, gridRows);
  }
}

// --- Runs ------------------------------------------------------------------------------------

void TWorld::NewRun(const TRunSettings& settings) {
  CheckSettings(settings, CellCount());
  settings_ = settings;
  thresholdEighths_ = settings.ThresholdEighths;
  if (settings.Seed) {
    random_.SetNextRunSeed(*settings.Seed);
  }
  stepCount_ = 0;
  satisfiedCount_ = 0;
  unsatisfiedCount_ = 0;
  agents_.clear();
  SetupCenters();  // which empties every cell
  settings_.Seed = random_.RunSeed();
  agents_.resize(static_cast<std::size_t>(settings.Agents));
  PlaceAgentsOnEmptyGrid();
  running_ = true;
  stoppedByItself_ = false;
}

TStepRecord TWorld::Step() {
  assert(SurveyIsCurrent());
  RelocateOnSearch();
  Census();
  DriftOnSearch();
  ++stepCount_;
  return Record();
}

TStepRecord TWorld::Record() const {
  return {stepCount_,  satisfiedCount_,      unsatisfiedCount_,
          LikeShare(), MeanCenterDistance(), judgedEighths_};
}

void TWorld::PauseOrResume() {
  running_ = !running_;
  stoppedByItself_ = false;
}

void TWorld::SetThresholdEighths(int eighths) {
  CheckThreshold(eighths);
  thresholdEighths_ = eighths;
}

void TWorld::TrackChanges(bool track) {
  trackChanges_ = track;
  NoteAllChanged();
}

void TWorld::ClearChanges() {
  changedCells_.clear();
  allChanged_ = !trackChanges_;  // untracked, any cell may have changed
}

void TWorld::NoteChangedCell(int column, int row) {
  if (changedCells_.size() == changedCells_.capacity()) {
    NoteAllChanged();  // more than a redraw of every cell is worth
    return;
  }
  changedCells_.push_back(static_cast<int>(grid_.Index(column, row)));
}

void TWorld::NoteAllChanged() {
  changedCells_.clear();
  allChanged_ = true;
}

// --- Setup -----------------------------------------------------------------------------------

void TWorld::SetupCenters() {
  random_.StartRun();
  census_ = {};
  agentsRecorded_ = false;  // the population stays on cells emptied below
  if (settings_.TenCenters) {
    LayOutTenCenters();
  } else {
    LayOutMiddleCenter();
  }
  NoteAllChanged();
  // The new distances, so that the next step finds them ready; every cell is empty now.
  if (survey_) {
    survey_->TakeEmpty(grid_.Cells());
  }
}

template <typename TDistanceOf, typename TCellsOf>
void TWorld::SetUpRow(int row, TDistanceOf distanceOf, TCellsOf cellsOf) {
  TCell* cells = &grid_.Cell(0, row);
  for (int column = 0; column < GridColumns(); ++column) {
    TCell& cell = cells[column];
    cell.Occupied = false;
    cell.IsCenter = false;
    cell.CenterDistance = distanceOf(column);
    cell.CellsToCenter = cellsOf(column);
  }
}

void TWorld::LayOutTenCenters() {
  std::array<int, CenterCount> centerColumn{};
  std::array<int, CenterCount> centerRow{};
  for (int k = 0; k < CenterCount; ++k) {
    centerColumn[k] = static_cast<int>(random_.Below(static_cast<std::uint32_t>(GridColumns())));
    centerRow[k] = static_cast<int>(random_.Below(static_cast<std::uint32_t>(GridRows())));
  }
  // The distance to the nearest centre, in cells. Rounding a square root keeps the order of the
  // squares, so the nearest centre's rounded distance comes from the smallest square: one root
  // per cell rather than one per centre. The smallest squares of a row are found centre by
  // centre, along the whole row at a time.
  if (!rootOfSquare_.empty()) {
    // Every square on the grid fits 16 bits: eight columns to an SSE2 vector, with each centre's
    // squared column offsets made once, and the roots read from a table.
    const int columns = GridColumns();
    for (int k = 0; k < CenterCount; ++k) {
      std::int16_t* squares = &centerColumnSquares_[static_cast<std::size_t>(k * columns)];
      for (int column = 0; column < columns; ++column) {
        const int dx = column - centerColumn[k];
        squares[column] = static_cast<std::int16_t>(dx * dx);
      }
    }
    for (int row = 0; row < GridRows(); ++row) {
      std::int16_t* nearest = nearestShortSquare_.data();
      std::fill(nearest, nearest + columns, std::numeric_limits<std::int16_t>::max());
      for (int k = 0; k < CenterCount; ++k) {
        const int dy = row - centerRow[k];
        const auto dySquare = static_cast<std::int16_t>(dy * dy);
        const std::int16_t* squares = &centerColumnSquares_[static_cast<std::size_t>(k * columns)];
        for (int column = 0; column < columns; ++column) {
          nearest[column] =
              std::min(nearest[column], static_cast<std::int16_t>(squares[column] + dySquare));
        }
      }
      const auto root = [&](int column) {
        return int{rootOfSquare_[static_cast<std::size_t>(nearest[column])]};
      };
      SetUpRow(row, root, root);
    }
  } else {
    for (int row = 0; row < GridRows(); ++row) {
      std::fill(nearestSquare_.begin(), nearestSquare_.end(), std::numeric_limits<int>::max());
      int* nearest = nearestSquare_.data();
      for (int k = 0; k < CenterCount; ++k) {
        const int dy = row - centerRow[k];
        const int dySquare = dy * dy;
        const int centerColumnK = centerColumn[k];
        const int columns = GridColumns();  // a local: the stores below cannot change it
        for (int column = 0; column < columns; ++column) {
          const int dx = column - centerColumnK;
          nearest[column] = std::min(nearest[column], dx * dx + dySquare);
        }
      }
      const auto root = [&](int column) { return TGrid::RoundedRoot(nearest[column]); };
      SetUpRow(row, root, root);
    }
  }
  for (int k = 0; k < CenterCount; ++k) {
    grid_.Cell(centerColumn[k], centerRow[k]).IsCenter = true;
  }
}

// The middle centre's distances are measured between the cells' pixel centres on the drawing
// surface, ten to a cell (CellPitch): the first form's unit, which the drift compares in. The
// distance in cells is measured between the cells themselves.
void TWorld::LayOutMiddleCenter() {
  constexpr int CellPitch = 10;
  const auto rounded = [](double value) { return static_cast<int>(std::nearbyint(value)); };
  const int centerColumn = rounded(GridColumns() / 2.0);
  const int centerRow = rounded(GridRows() / 2.0);
  for (int row = 0; row < GridRows(); ++row) {
    SetUpRow(
        row,
        [&](int column) {
          return TGrid::CellDistance(CellPitch * column, CellPitch * row, CellPitch * centerColumn,
                                     CellPitch * centerRow);
        },
        [&](int column) { return TGrid::CellDistance(column, row, centerColumn, centerRow); });
  }
  grid_.Cell(centerColumn, centerRow).IsCenter = true;
}

void TWorld::PlaceAgents() {
  // The population is placed anew: the cells it held are emptied first (after a centre setup
  // there are none), so that no mark outlives its agent.
  for (int row = 0; row < GridRows(); ++row) {
    for (int column = 0; column < GridColumns(); ++column) {
      TCell& cell = grid_.Cell(column, row);
      if (cell.Occupied) {
        cell.Occupied = false;
        NoteChanged(column, row);
        if (survey_) {
          survey_->Note(column, row, cell);
        }
      }
    }
  }
  PlaceAgentsOnEmptyGrid();
}

void TWorld::PlaceAgentsOnEmptyGrid() {
  random_.Reseed();
  const auto columns = static_cast<std::uint32_t>(GridColumns());
  const auto rows = static_cast<std::uint32_t>(GridRows());
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    TAgent& agent = agents_[i];
    do {
      agent.Column = static_cast<int>(random_.Below(columns));
      agent.Row = static_cast<int>(random_.Below(rows));
    } while (grid_.Cell(agent.Column, agent.Row).Occupied);
    agent.Kind = static_cast<int>(random_.Below(2));
    agent.Satisfied = false;
    TCell& cell = grid_.Cell(agent.Column, agent.Row);
    cell.AgentIndex = static_cast<int>(i);
    cell.State = agent.Kind;
    cell.Occupied = true;
    NoteChanged(agent.Column, agent.Row);
  }
  // The survey takes the whole population at the end.
  if (survey_) {
    survey_->NotePlaced(agents_);
  }
  agentsRecorded_ = true;
}

// --- The phases of a step --------------------------------------------------------------------

void TWorld::RelocateUnsatisfied() {
  assert(SurveyIsCurrent());
  RelocateOnSearch();
}

void TWorld::RelocateOnSearch() {
  if (survey_) {
    Relocate(*survey_);
  } else {
    Relocate(plain_);
  }
}

void TWorld::UpdateSatisfaction() {
  assert(SurveyIsCurrent());
  Census();
}

void TWorld::DriftTowardCenters() {
  assert(SurveyIsCurrent());
  DriftOnSearch();
}

void TWorld::DriftOnSearch() {
  if (survey_ && survey_->KeepsLevels()) {
    Drift(*survey_);
  } else {
    Drift(plain_);  // also where the distances spread too far for the survey's levels
  }
}

void TWorld::UsePlainRules() {
  survey_.reset();
}

// Inlined: where the compiler made a call of it, the drift phase's copy of the random source went
// to memory, for 1.4 % more instructions a step.
template <typename TVisit>
[[gnu::always_inline]] inline void TWorld::ForEachAgent(bool satisfied, TVisit visit) {
  const std::size_t population = agents_.size();
  for (std::size_t first = 0; first < population; first += 64) {
    const std::size_t count = std::min<std::size_t>(64, population - first);
    const TAgent* const agents = &agents_[first];
    std::uint64_t flags = 0;  // bit k: agent first + k is satisfied
    std::size_t k = 0;
    // Eight at a time, so that each flag's shift is a constant: a tenth of a settled step fewer
    // instructions than one flag at a time.
    for (; k + 8 <= count; k += 8) {
      std::uint64_t eight = 0;
      for (std::size_t j = 0; j < 8; ++j) {
        eight |= std::uint64_t{agents[k + j].Satisfied} << j;
      }
      flags |= eight << k;
    }
    for (; k < count; ++k) {
      flags |= std::uint64_t{agents[k].Satisfied} << k;
    }
    const std::uint64_t all = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    for (std::uint64_t chosen = satisfied ? flags : ~flags & all; chosen != 0;
         chosen &= chosen - 1) {
      visit(static_cast<int>(first) + std::countr_zero(chosen));
    }
  }
}

template <typename TSearch>
void TWorld::Relocate(TSearch& search) {
  // The plain rules look at every satisfied agent's cell and mark it again; the survey knows
  // when the population has not left the cells it is recorded in, and spares the cell loads.
  constexpr bool Plain = std::is_same_v<TSearch, TPlainRules>;
  if (survey_) {
    survey_->WeighMemory();
  }
  const int population = static_cast<int>(agents_.size());
  int unsatisfied = 0;
  if (!Plain && agentsRecorded_) {
    ForEachAgent(false, [&](int i) {
      ++unsatisfied;
      RelocateAgent(search, i);
    });
  } else {
    for (int i = 0; i < population; ++i) {
      const TAgent& agent = agents_[static_cast<std::size_t>(i)];
      if (agent.Satisfied) {
        if (!Recorded(i)) {
          MarkCell(agent.Column, agent.Row, i);
        }
      } else {
        ++unsatisfied;
        RelocateAgent(search, i);
      }
    }
  }
  satisfiedCount_ = population - unsatisfied;
  unsatisfiedCount_ = unsatisfied;
  if (unsatisfiedCount_ == 0) {
    running_ = false;
    stoppedByItself_ = true;
  }
}

bool TWorld::Recorded(int index) const {
  const TAgent& agent = agents_[static_cast<std::size_t>(index)];
  const TCell& cell = grid_.Cell(agent.Column, agent.Row);
  return cell.Occupied && cell.AgentIndex == index && cell.State == agent.Kind;
}

// The search of an unsatisfied agent for a free cell, and its jump there. The first try is made
// before the free cells within reach are sought: on a grid with room it mostly lands on one, and
// the search ends there, as it would have after the search. When it does not, the search goes on
// from the second try; when no cell within reach is free, the step drawn for the first try is
// the last one. Inlined into both loops that call it, as JumpToTarget is into its callers: as
// calls, they cost about 3 % more instructions on steps where every agent keeps jumping.
template <typename TSearch>
[[gnu::always_inline]] inline void TWorld::RelocateAgent(TSearch& search, int index) {
  TAgent& agent = agents_[static_cast<std::size_t>(index)];
  const auto drawn = TAgent::DrawHeading(random_, MaxStep);
  agent.SetHeading(drawn, MaxStep);
  int column = 0;
  int row = 0;
  bool found = search.IsFreeStep(agent.Column, agent.Row, drawn[0], drawn[1]);
  if (found) {
    column = grid_.WrapColumn(agent.Column + agent.StepX);
    row = grid_.WrapRow(agent.Row + agent.StepY);
  } else {
    const auto freeCells = search.FindFree(agent.Column, agent.Row);
    found = freeCells.Any && JumpToTarget(agent, JumpTries - 1, freeCells, random_, column, row);
  }
  if (found) {
    MoveAgent(index, column, row);
  }
}

// Each drawn step is tested as it is drawn, and only the last one is given to the agent and
// turned into a cell.
template <typename TTargets>
[[gnu::always_inline]] inline bool TWorld::JumpToTarget(TAgent& agent, int tries,
                                                        const TTargets& targets,
                                                        TRandomSource& random, int& column,
                                                        int& row) {
  assert(tries > 0);
  std::array<std::uint32_t, 2> drawn{};
  bool found = false;
  if (!targets.Any) {
    drawn = TAgent::DrawHeading(random, MaxStep);
  } else {
    // A copy the compiler can keep in registers while the source draws.
    const TTargets within = targets;
    drawn = TAgent::DrawHeadingUntil(random, MaxStep, tries, [&](std::uint32_t x, std::uint32_t y) {
      found = within.HoldsStep(x, y);
      return found;
    });
  }
  agent.SetHeading(drawn, MaxStep);
  if (found) {
    column = grid_.WrapColumn(agent.Column + agent.StepX);
    row = grid_.WrapRow(agent.Row + agent.StepY);
  }
  return found;
}

// Inlined into the phases that move agents: as a call it costs 2 to 3 % more instructions a step.
[[gnu::always_inline]] inline void TWorld::MoveAgent(int index, int column, int row) {
  TAgent& agent = agents_[static_cast<std::size_t>(index)];
  TCell& vacated = grid_.Cell(agent.Column, agent.Row);
  TCell& taken = grid_.Cell(column, row);
  assert(!taken.Occupied && "an agent moves only to a free cell");
  vacated.Occupied = false;
  if (survey_) {
    survey_->NoteMoved(agent.Column, agent.Row, column, row, agent.Kind);
  }
  if (trackChanges_) [[unlikely]] {
    NoteChanged(agent.Column, agent.Row);
    NoteChanged(column, row);
  }
  agent.Column = column;
  agent.Row = row;
  taken.AgentIndex = index;
  taken.State = agent.Kind;
  taken.Occupied = true;
}

void TWorld::MarkCell(int column, int row, int index) {
  TCell& cell = grid_.Cell(column, row);
  const int kind = agents_[static_cast<std::size_t>(index)].Kind;
  const bool changes = !cell.Occupied || cell.State != kind;
  const bool otherAgent = cell.AgentIndex != index;
  cell.AgentIndex = index;
  cell.State = kind;
  cell.Occupied = true;
  NoteChanged(column, row);
  if (survey_) {
    if (changes) {
      survey_->Note(column, row, cell);
    } else if (otherAgent) {
      survey_->NoteRecord(column, row);
    }
  }
}

void TWorld::CountNeighbours(int column, int row) {
  TPlainRules::CountNeighbours(grid_, column, row);
  if (survey_) {
    survey_->ForgetCensus();  // its sums hold the counts of the last census
  }
}

void TWorld::Census() {
  judgedEighths_ = thresholdEighths_;
  if (satisfied_.SetThreshold(TRunSettings::ThresholdPercentOf(judgedEighths_)) && survey_) {
    survey_->AllCensusDue();  // every agent is judged again
  }
  const auto judge = [this](const TCell& cell) {
    agents_[static_cast<std::size_t>(cell.AgentIndex)].Satisfied =
        satisfied_(cell.SameCount, cell.OtherCount);
  };
  if (survey_ && !survey_->OtherStates()) {
    census_ = survey_->Census(grid_, judge);
    assert(plain_.CensusHolds(agents_, satisfied_, census_));
  } else {
    census_ = plain_.Census(grid_, judge);
    if (survey_) {
      survey_->ForgetCensus();
    }
  }
}

template <typename TSearch>
void TWorld::Drift(TSearch& search) {
  // The phase draws from a copy of the random source that nothing else can reach, which the
  // compiler treats more freely (timed 1.5 % faster than the world's own source); the copy goes
  // back when the phase ends.
  TRandomSource random = random_;
  ForEachAgent(true, [&](int i) {
    TAgent& agent = agents_[static_cast<std::size_t>(i)];
    const auto nearerCells = search.FindFreeNearer(agent.Column, agent.Row);
    int column = 0;
    int row = 0;
    if (JumpToTarget(agent, DriftTries, nearerCells, random, column, row)) {
      MoveAgent(i, column, row);
    }
  });
  random_ = random;
}

// --- Changes from outside --------------------------------------------------------------------

int TWorld::TEdit::AddAgent(int column, int row, int kind, bool satisfied) {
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

void TWorld::TEdit::Mark(int column, int row, int index) {
  TCell& cell = Cell(column, row);
  cell.AgentIndex = index;
  cell.State = Agent(index).Kind;
  cell.Occupied = true;
}

void TWorld::TakeInEdits() {
  if (survey_) {
    survey_->Take(grid_.Cells());
  }
  agentsRecorded_ = false;
  NoteAllChanged();
}

bool TWorld::SurveyIsCurrent() const {
  return !survey_ || survey_->Holds(grid_.Cells());
}

}  // namespace segregation
