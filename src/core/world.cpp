#include "world.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "number_text.h"

namespace segregation {
namespace {

// Nearest integer, halves to the even neighbour.
int RoundToInt(double value) {
  return static_cast<int>(std::nearbyint(value));
}

}  // namespace

TWorld::TWorld(TWorldWindow& window, int gridColumns, int gridRows, TRandomSource random)
    : window_(window), gridColumns_(gridColumns), gridRows_(gridRows), random_(random) {
  // One wrap correction per axis must bring any jump back onto the grid, and neighbour lists
  // hold 16-bit cell indices.
  if (gridColumns < MaxStep || gridRows < MaxStep ||
      gridColumns * gridRows > std::numeric_limits<std::uint16_t>::max() + 1) {
    throw std::invalid_argument("grid of " + IntToStr(gridColumns) + " x " + IntToStr(gridRows) +
                                " cells is not supported");
  }
  cells_.resize(static_cast<std::size_t>(CellCount()));
  neighbours_.resize(cells_.size());
  for (int row = 0; row < gridRows_; ++row) {
    for (int column = 0; column < gridColumns_; ++column) {
      auto& neighbours = neighbours_[CellIndex(column, row)];
      std::size_t k = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) {
            continue;
          }
          int c = column + dx;
          int r = row + dy;
          WrapPosition(c, r);
          neighbours[k++] = static_cast<std::uint16_t>(CellIndex(c, r));
        }
      }
    }
  }
  // A step allocates nothing: room for a population that fills the grid is made here.
  agents_.reserve(cells_.size());
  nearestSquare_.resize(static_cast<std::size_t>(gridColumns_));
  const int farthestSquare =
      (gridColumns_ - 1) * (gridColumns_ - 1) + (gridRows_ - 1) * (gridRows_ - 1);
  if (farthestSquare <= std::numeric_limits<std::int16_t>::max()) {
    centerColumnSquares_.resize(static_cast<std::size_t>(CenterCount * gridColumns_));
    nearestShortSquare_.resize(static_cast<std::size_t>(gridColumns_));
    rootOfSquare_.resize(static_cast<std::size_t>(farthestSquare) + 1);
    for (std::size_t square = 0; square < rootOfSquare_.size(); ++square) {
      rootOfSquare_[square] = static_cast<std::uint8_t>(RoundedRoot(static_cast<int>(square)));
    }
  }
  if (TGridSurvey::Fits(gridColumns_)) {
    survey_.emplace(gridColumns_, gridRows_);
    surveyRowSums_.resize(static_cast<std::size_t>(gridRows_));
    surveyCounted_.resize(static_cast<std::size_t>(gridRows_));
  }
}

int TWorld::GridExtent(int panelPixels) {
  return RoundToInt(static_cast<double>(panelPixels) / CellPitch);
}

// --- Setup -----------------------------------------------------------------------------------

void TWorld::CreateCells() {
  for (int row = 0; row < gridRows_; ++row) {
    for (int column = 0; column < gridColumns_; ++column) {
      Cell(column, row) =
          TCell(CellPitch * column + CellHalfEdge, CellPitch * row + CellHalfEdge, CellHalfEdge);
    }
  }
  SetupCenters();
}

void TWorld::SetupCenters() {
  random_.StartRun();
  ForgetMeasures();
  agentsRecorded_ = false;  // the population stays on cells emptied below
  if (window_.TenCenters()) {
    LayOutTenCenters();
  } else {
    LayOutMiddleCenter();
  }
  // The new distances, so that the next step finds them ready; every cell is empty now.
  if (survey_) {
    survey_->TakeEmpty(cells_);
    ForgetSurveyCensus();
  }
}

void TWorld::ClearForSetup(TCell& cell) {
  cell.Occupied = false;
  cell.Shade = 180;
  cell.IsCenter = false;
}

template <typename TDistanceOf>
void TWorld::SetUpRow(int row, TCanvas& canvas, TDistanceOf distanceOf) {
  TCell* cells = &cells_[CellIndex(0, row)];
  for (int column = 0; column < gridColumns_; ++column) {
    TCell& cell = cells[column];
    ClearForSetup(cell);
    cell.CenterDistance = distanceOf(column);
    cell.Draw(canvas);
  }
}

void TWorld::LayOutTenCenters() {
  std::array<int, CenterCount> centerColumn{};
  std::array<int, CenterCount> centerRow{};
  for (int k = 0; k < CenterCount; ++k) {
    centerColumn[k] = static_cast<int>(random_.Below(static_cast<std::uint32_t>(gridColumns_)));
    centerRow[k] = static_cast<int>(random_.Below(static_cast<std::uint32_t>(gridRows_)));
  }
  TCanvas& canvas = window_.Canvas();
  // The distance to the nearest centre. Rounding a square root keeps the order of the squares,
  // so the nearest centre's rounded distance comes from the smallest square: one root per cell
  // rather than one per centre. The smallest squares of a row are found centre by centre,
  // along the whole row at a time.
  if (!rootOfSquare_.empty()) {
    // Every square on the grid fits 16 bits: eight columns to an SSE2 vector, with each centre's
    // squared column offsets made once, and the roots read from a table.
    const int columns = gridColumns_;
    for (int k = 0; k < CenterCount; ++k) {
      std::int16_t* squares = &centerColumnSquares_[static_cast<std::size_t>(k * columns)];
      for (int column = 0; column < columns; ++column) {
        const int dx = column - centerColumn[k];
        squares[column] = static_cast<std::int16_t>(dx * dx);
      }
    }
    for (int row = 0; row < gridRows_; ++row) {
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
      SetUpRow(row, canvas, [&](int column) {
        return rootOfSquare_[static_cast<std::size_t>(nearest[column])];
      });
    }
  } else {
    for (int row = 0; row < gridRows_; ++row) {
      std::fill(nearestSquare_.begin(), nearestSquare_.end(), std::numeric_limits<int>::max());
      int* nearest = nearestSquare_.data();
      for (int k = 0; k < CenterCount; ++k) {
        const int dy = row - centerRow[k];
        const int dySquare = dy * dy;
        const int centerColumnK = centerColumn[k];
        const int columns = gridColumns_;  // a local: the stores below cannot change it
        for (int column = 0; column < columns; ++column) {
          const int dx = column - centerColumnK;
          nearest[column] = std::min(nearest[column], dx * dx + dySquare);
        }
      }
      SetUpRow(row, canvas, [&](int column) { return RoundedRoot(nearest[column]); });
    }
  }
  for (int k = 0; k < CenterCount; ++k) {
    TCell& center = Cell(centerColumn[k], centerRow[k]);
    center.IsCenter = true;
    center.Draw(canvas);
  }
}

void TWorld::LayOutMiddleCenter() {
  TCell& center = Cell(RoundToInt(gridColumns_ / 2.0), RoundToInt(gridRows_ / 2.0));
  TCanvas& canvas = window_.Canvas();
  for (int row = 0; row < gridRows_; ++row) {
    for (int column = 0; column < gridColumns_; ++column) {
      TCell& cell = Cell(column, row);
      ClearForSetup(cell);
      cell.CenterDistance =
          CellDistance(cell.PositionX, cell.PositionY, center.PositionX, center.PositionY);
      cell.Draw(canvas);
    }
  }
  center.IsCenter = true;
  center.Draw(canvas);
}

int TWorld::ReadAgentCount() const {
  const std::string text = window_.AgentCountText();
  const int count = StrToInt(text);
  if (count > CellCount()) {
    throw TPopulationError("'" + text + "' agents do not fit on the " + IntToStr(CellCount()) +
                           " cells");
  }
  return count;
}

void TWorld::CreateAgents(int count) {
  if (count > 0) {
    agents_.resize(agents_.size() + static_cast<std::size_t>(count));
  }
  PlaceAgents();
}

void TWorld::PlaceAgents() {
  TCanvas& canvas = window_.Canvas();
  // The population is placed anew: the cells it held are emptied first (after a centre setup
  // there are none), so that no mark outlives its agent.
  for (int row = 0; row < gridRows_; ++row) {
    for (int column = 0; column < gridColumns_; ++column) {
      TCell& cell = Cell(column, row);
      if (cell.Occupied) {
        cell.Occupied = false;
        cell.Draw(canvas);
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
  TCanvas& canvas = window_.Canvas();
  const auto columns = static_cast<std::uint32_t>(gridColumns_);
  const auto rows = static_cast<std::uint32_t>(gridRows_);
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    TAgent& agent = agents_[i];
    do {
      agent.Column = static_cast<int>(random_.Below(columns));
      agent.Row = static_cast<int>(random_.Below(rows));
    } while (CellOf(agent).Occupied);
    agent.PositionX = CellPitch * agent.Column + CellHalfEdge;
    agent.PositionY = CellPitch * agent.Row + CellHalfEdge;
    agent.Size = AgentRadius;
    agent.Kind = static_cast<int>(random_.Below(2));
    agent.Satisfied = false;
    // The survey takes the whole population at the end.
    RecordInFreeCell(CellOf(agent), static_cast<int>(i), agent.Kind);
    agent.Draw(canvas);
  }
  if (survey_) {
    survey_->NotePlaced(agents_);
  }
  agentsRecorded_ = true;
}

// --- Run control -----------------------------------------------------------------------------

void TWorld::Step() {
  assert(SurveyIsCurrent() && "cells written by hand need CellsChangedOutside()");
  Relocate();
  Census();
  Drift();
  ++stepCount_;
  window_.ShowStepCount(IntToStr(stepCount_));
}

int TWorld::NewRun(std::optional<std::uint64_t> seed) {
  const int count = ReadAgentCount();
  if (seed) {
    random_.SetNextRunSeed(*seed);
  }
  stepCount_ = 0;
  agents_.clear();
  SetupCenters();  // which empties every cell
  if (count > 0) {
    agents_.resize(static_cast<std::size_t>(count));
  }
  PlaceAgentsOnEmptyGrid();
  window_.SetTimerEnabled(true);
  return count;
}

void TWorld::PauseOrResume() {
  window_.SetTimerEnabled(!window_.TimerEnabled());
}

// --- The phases of a step --------------------------------------------------------------------

void TWorld::RelocateUnsatisfied() {
  assert(SurveyIsCurrent() && "cells written by hand need CellsChangedOutside()");
  Relocate();
}

void TWorld::UpdateSatisfaction() {
  assert(SurveyIsCurrent() && "cells written by hand need CellsChangedOutside()");
  Census();
}

void TWorld::DriftTowardCenters() {
  assert(SurveyIsCurrent() && "cells written by hand need CellsChangedOutside()");
  Drift();
}

void TWorld::TakeSurvey() {
  if (survey_) {
    survey_->Take(cells_);
    ForgetSurveyCensus();
  }
}

void TWorld::ForgetSurveyCensus() {
  surveySums_ = {};
  std::fill(surveyRowSums_.begin(), surveyRowSums_.end(), TCensusSums{});
  std::fill(surveyCounted_.begin(), surveyCounted_.end(), 0);
  survey_->AllCensusDue();
}

void TWorld::CellsChangedOutside() {
  TakeSurvey();
  agentsRecorded_ = false;
}

bool TWorld::SurveyIsCurrent() const {
  return !survey_ || survey_->Holds(cells_);
}

void TWorld::Mark(int column, int row, int index) {
  MarkCell(column, row, index);
  agentsRecorded_ = false;  // the agent may stand elsewhere, or another agent lose its cell
}

void TWorld::MarkCell(int column, int row, int index) {
  TCell& cell = Cell(column, row);
  const int kind = agents_[static_cast<std::size_t>(index)].Kind;
  const bool changes = !cell.Occupied || cell.State != kind;
  const bool otherAgent = cell.AgentIndex != index;
  cell.AgentIndex = index;
  cell.State = kind;
  cell.Occupied = true;
  if (survey_) {
    if (changes) {
      survey_->Note(column, row, cell);
    } else if (otherAgent) {
      survey_->NoteRecord(column, row);
    }
  }
}

// Inlined into the phases that move agents: as a call it costs 2 to 3 % more instructions a step.
[[gnu::always_inline]] inline void TWorld::MoveAgent(int index, int column, int row,
                                                     TCanvas& canvas) {
  TAgent& agent = agents_[static_cast<std::size_t>(index)];
  TCell& vacated = CellOf(agent);
  TCell& taken = Cell(column, row);
  assert(!taken.Occupied && "an agent moves only to a free cell");
  vacated.Occupied = false;
  vacated.Draw(canvas);
  if (survey_) {
    survey_->NoteMoved(agent.Column, agent.Row, column, row, agent.Kind);
  }
  agent.Column = column;
  agent.Row = row;
  agent.PositionX = CellPitch * column + CellHalfEdge;
  agent.PositionY = CellPitch * row + CellHalfEdge;
  RecordInFreeCell(taken, index, agent.Kind);  // already noted
}

// Each try draws a new step (ChangeHeading) and lands on the cell it leads to. When no cell
// within reach is a target, every try must fail, and only the last one is drawn: the agent ends
// with a step drawn just as the full search would leave it, for a tenth or a hundredth of the
// random draws.
template <typename TAccepts>
bool TWorld::Jump(TAgent& agent, int tries, TAccepts accepts, TRandomSource& random, int& column,
                  int& row) {
  if (!AnyWithinReach(agent, accepts)) {
    agent.ChangeHeading(random, MaxStep);
    return false;
  }
  for (int attempt = 0; attempt < tries; ++attempt) {
    agent.ChangeHeading(random, MaxStep);
    column = WrapColumn(agent.Column + agent.StepX);
    row = WrapRow(agent.Row + agent.StepY);
    if (accepts(Cell(column, row))) {
      return true;
    }
  }
  return false;
}

// The tries read off the targets: each drawn step is tested as it is drawn, and only the last
// one is given to the agent and turned into a cell.
template <typename TAccepts>
[[gnu::always_inline]] inline bool TWorld::JumpToTarget(TAgent& agent, int tries,
                                                        const TGridSurvey::TTargets& targets,
                                                        [[maybe_unused]] TAccepts accepts,
                                                        TRandomSource& random, int& column,
                                                        int& row) {
  assert(tries > 0);
  std::array<std::uint32_t, 2> drawn{};
  bool found = false;
  if (!targets.Any) {
    drawn = TAgent::DrawHeading(random, MaxStep);
  } else {
    // A copy the compiler can keep in registers while the source draws.
    const TGridSurvey::TTargets within = targets;
    drawn = TAgent::DrawHeadingUntil(random, MaxStep, tries, [&](std::uint32_t x, std::uint32_t y) {
      found = within.HoldsStep(x, y);
      assert(found == accepts(std::as_const(*this).Cell(
                          WrapColumn(agent.Column + static_cast<int>(x) - MaxStep),
                          WrapRow(agent.Row + static_cast<int>(y) - MaxStep))));
      return found;
    });
  }
  agent.SetHeading(drawn, MaxStep);
  if (found) {
    column = WrapColumn(agent.Column + agent.StepX);
    row = WrapRow(agent.Row + agent.StepY);
  }
  return found;
}

template <typename TAccepts>
bool TWorld::AnyWithinReach(const TAgent& agent, TAccepts accepts) const {
  for (int dy = -MaxStep; dy <= MaxStep; ++dy) {
    const int row = WrapRow(agent.Row + dy);
    for (int dx = -MaxStep; dx <= MaxStep; ++dx) {
      if (accepts(Cell(WrapColumn(agent.Column + dx), row))) {
        return true;
      }
    }
  }
  return false;
}

// Inlined: where the compiler made a call of it, the drift phase's copy of the random source went
// to memory, for 1.4 % more instructions a step.
template <typename TPass, typename TVisit>
[[gnu::always_inline]] inline void TWorld::ForEachAgent(bool satisfied, TPass pass, TVisit visit) {
  const std::size_t population = agents_.size();
  for (std::size_t first = 0; first < population; first += 64) {
    const std::size_t count = std::min<std::size_t>(64, population - first);
    TAgent* const agents = &agents_[first];
    std::uint64_t flags = 0;  // bit k: agent first + k is satisfied
    std::size_t k = 0;
    // Eight at a time, so that each flag's shift is a constant: a tenth of a settled step fewer
    // instructions than one flag at a time.
    for (; k + 8 <= count; k += 8) {
      std::uint64_t eight = 0;
      for (std::size_t j = 0; j < 8; ++j) {
        pass(agents[k + j]);
        eight |= std::uint64_t{agents[k + j].Satisfied} << j;
      }
      flags |= eight << k;
    }
    for (; k < count; ++k) {
      pass(agents[k]);
      flags |= std::uint64_t{agents[k].Satisfied} << k;
    }
    const std::uint64_t all = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    for (std::uint64_t chosen = satisfied ? flags : ~flags & all; chosen != 0;
         chosen &= chosen - 1) {
      visit(static_cast<int>(first) + std::countr_zero(chosen));
    }
  }
}

void TWorld::Relocate() {
  TCanvas& canvas = window_.Canvas();
  // A surface that only counts shapes takes the agents' discs as one count at the end.
  const bool countsOnly = canvas.CountsOnly();
  // The plain phase looks at every satisfied agent's cell; the fast one knows when the
  // population has not left the cells it is recorded in, and spares the cell loads.
  const bool lookAtCells = !survey_ || !agentsRecorded_;
  if (survey_) {
    survey_->WeighMemory();
  }
  const int population = static_cast<int>(agents_.size());
  int unsatisfied = 0;
  if (!lookAtCells && countsOnly) {
    // A satisfied agent has nothing to do here but take its shade.
    ForEachAgent(
        false,
        [this](TAgent& agent) {
          agent.ShadeFromKind();
          assert((!agent.Satisfied || Recorded(static_cast<int>(&agent - agents_.data()))) &&
                 "agents written by hand need CellsChangedOutside()");
        },
        [&](int i) {
          ++unsatisfied;
          RelocateAgent(i, canvas);
        });
  } else {
    for (int i = 0; i < population; ++i) {
      TAgent& agent = agents_[static_cast<std::size_t>(i)];
      if (agent.Satisfied) {
        if (lookAtCells) {
          if (!Recorded(i)) {
            MarkCell(agent.Column, agent.Row, i);
          }
        } else {
          assert(Recorded(i) && "agents written by hand need CellsChangedOutside()");
        }
      } else {
        ++unsatisfied;
        RelocateAgent(i, canvas);
      }
      if (countsOnly) {
        agent.ShadeFromKind();
      } else {
        agent.Draw(canvas);
      }
    }
  }
  if (countsOnly) {
    canvas.CountShapes(population);
  }
  satisfiedCount_ = population - unsatisfied;
  unsatisfiedCount_ = unsatisfied;
  if (unsatisfiedCount_ == 0) {
    window_.SetTimerEnabled(false);
  }
}

bool TWorld::Recorded(int index) const {
  const TAgent& agent = agents_[static_cast<std::size_t>(index)];
  const TCell& cell = CellOf(agent);
  return cell.Occupied && cell.AgentIndex == index && cell.State == agent.Kind;
}

// Inlined into both loops that call it, as JumpToTarget is into its callers: as calls, they cost
// about 3 % more instructions on steps where every agent keeps jumping.
[[gnu::always_inline]] inline void TWorld::RelocateAgent(int index, TCanvas& canvas) {
  TAgent& agent = agents_[static_cast<std::size_t>(index)];
  const auto free = [](const TCell& cell) { return !cell.Occupied; };
  int column = 0;
  int row = 0;
  bool found = false;
  if (survey_) {
    // The first try is made before the free cells within reach are sought: on a grid with room
    // it mostly lands on one, and the search ends there, as it would have after the search. When
    // it does not, the search goes on from the second try; when no cell within reach is free,
    // the step drawn for the first try is the last one.
    const auto drawn = TAgent::DrawHeading(random_, MaxStep);
    agent.SetHeading(drawn, MaxStep);
    found = survey_->IsFreeStep(agent.Column, agent.Row, drawn[0], drawn[1]);
    if (found) {
      column = WrapColumn(agent.Column + agent.StepX);
      row = WrapRow(agent.Row + agent.StepY);
    }
    assert(found == free(std::as_const(*this).Cell(WrapColumn(agent.Column + agent.StepX),
                                                   WrapRow(agent.Row + agent.StepY))));
    if (!found) {
      TGridSurvey::TTargets freeCells;
      survey_->FindFree(agent.Column, agent.Row, freeCells);
      found = freeCells.Any &&
              JumpToTarget(agent, JumpTries - 1, freeCells, free, random_, column, row);
    }
  } else {
    found = Jump(agent, JumpTries, free, random_, column, row);
  }
  if (found) {
    MoveAgent(index, column, row, canvas);
  }
}

void TWorld::CountNeighbours(int column, int row) {
  CountCell(column, row);
  if (survey_) {
    ForgetSurveyCensus();  // its sums hold the counts of the last census
  }
}

void TWorld::CountCell(int column, int row) {
  const std::size_t home = CellIndex(column, row);
  TCell& cell = cells_[home];
  int same = 0;
  int other = 0;
  for (const std::uint16_t n : neighbours_[home]) {
    const TCell& neighbour = cells_[n];
    if (neighbour.Occupied) {
      if (neighbour.State == cell.State) {
        ++same;
      } else {
        ++other;
      }
    }
  }
  cell.SameCount = same;
  cell.OtherCount = other;
}

void TWorld::JudgeCell(TCell& cell) {
  // Counts of eight neighbours lie in 0 .. 8.
  agents_[static_cast<std::size_t>(cell.AgentIndex)].Satisfied =
      satisfiedAt_[static_cast<std::size_t>(cell.SameCount * 9 + cell.OtherCount)];
}

void TWorld::Census() {
  const double threshold = StrToFloat(window_.ThresholdText(), window_.DecimalSeparator());
  if (!judged_ || !(threshold == judgedThreshold_)) {
    // The like share of every possible neighbourhood, computed as the rule states it.
    for (int same = 0; same <= 8; ++same) {
      for (int other = 0; other <= 8; ++other) {
        const int neighbours = same + other;
        const double likeShare =
            neighbours > 0 ? static_cast<double>(same) / neighbours * 100.0 : 0.0;
        satisfiedAt_[static_cast<std::size_t>(same * 9 + other)] = likeShare > threshold;
      }
    }
    judgedThreshold_ = threshold;
    judged_ = true;
    if (survey_) {
      survey_->AllCensusDue();  // every agent is judged again
    }
  }
  TCensusSums sums;
  if (!survey_ || survey_->OtherStates()) {
    for (int row = 0; row < gridRows_; ++row) {
      for (int column = 0; column < gridColumns_; ++column) {
        TCell& cell = Cell(column, row);
        if (cell.Occupied) {
          CountCell(column, row);
          JudgeCell(cell);
          sums.Add(cell);
        }
      }
    }
    if (survey_) {
      ForgetSurveyCensus();
    }
  } else {
    sums = CensusOnSurvey();
    assert(CensusIsCurrent(sums));
  }
  census_ = sums;
}

TWorld::TCensusSums TWorld::CensusOnSurvey() {
  // The same, with each neighbourhood read off the row words: the occupied cells of the cell's
  // own kind around it, itself included and then taken back out, and those of the other kind.
  // Only the cells whose neighbourhood or agent changed since the last census are counted again;
  // their row's sums lose what they gave then and gain what they give now. A row whose counted
  // cells are all due starts its sums afresh.
  for (int row = 0; row < gridRows_; ++row) {
    const std::uint64_t due = survey_->CensusDue(row);
    if (due == 0) {
      continue;
    }
    survey_->CensusDone(row);
    std::uint64_t& counted = surveyCounted_[static_cast<std::size_t>(row)];
    TCensusSums& rowSums = surveyRowSums_[static_cast<std::size_t>(row)];
    surveySums_ -= rowSums;
    if ((counted & ~due) == 0) {
      rowSums = {};
    } else {
      for (std::uint64_t left = counted & due; left != 0; left &= left - 1) {
        rowSums.Remove(Cell(std::countr_zero(left), row));
      }
    }
    const TGridSurvey::TRowNeighbourhood rows = survey_->RowNeighbourhood(row);
    for (std::uint64_t left = rows.OccupiedColumns & due; left != 0; left &= left - 1) {
      const int column = std::countr_zero(left);
      TCell& cell = Cell(column, row);
      const int occupied = rows.Occupied(column);
      const int kindOne = rows.KindOne(column);
      const int kindZero = occupied - kindOne;
      // Chosen without a branch: neighbouring kinds follow no pattern a branch could predict.
      const int ofKindOne = -static_cast<int>(cell.State == 1);
      const int ofItsKind = kindZero ^ ((kindZero ^ kindOne) & ofKindOne);
      cell.SameCount = ofItsKind - 1;
      cell.OtherCount = occupied - ofItsKind;
      JudgeCell(cell);
      rowSums.Add(cell);
    }
    counted = rows.OccupiedColumns;
    surveySums_ += rowSums;
  }
  return surveySums_;
}

bool TWorld::CensusIsCurrent(const TCensusSums& sums) {
  TCensusSums recounted;
  for (int row = 0; row < gridRows_; ++row) {
    for (int column = 0; column < gridColumns_; ++column) {
      TCell& cell = Cell(column, row);
      if (!cell.Occupied) {
        continue;
      }
      const int same = cell.SameCount;
      const int other = cell.OtherCount;
      const bool satisfied = agents_[static_cast<std::size_t>(cell.AgentIndex)].Satisfied;
      CountCell(column, row);
      JudgeCell(cell);
      if (cell.SameCount != same || cell.OtherCount != other ||
          agents_[static_cast<std::size_t>(cell.AgentIndex)].Satisfied != satisfied) {
        return false;
      }
      recounted.Add(cell);
    }
  }
  return recounted == sums;
}

void TWorld::ForgetMeasures() {
  census_ = {};
}

double TWorld::LikeShare() const {
  const int neighbours = census_.Same + census_.Other;
  return neighbours > 0 ? 100.0 * census_.Same / neighbours : 0.0;
}

double TWorld::MeanCenterDistance() const {
  return census_.Agents > 0 ? static_cast<double>(census_.Distance) / census_.Agents : 0.0;
}

void TWorld::Drift() {
  // The phase draws from a copy of the random source that nothing else can reach, which the
  // compiler treats more freely (timed 1.5 % faster than the world's own source); the copy goes
  // back when the phase ends.
  TRandomSource random = random_;
  TCanvas& canvas = window_.Canvas();
  // The cells an agent may drift to. Its own distance is read when a cell is judged, that is
  // without the survey's levels (which know the cells nearer a centre) or in a check.
  const auto nearerAndFree = [this](const TAgent& agent) {
    return [this, &agent](const TCell& cell) {
      return cell.CenterDistance < std::as_const(*this).CellOf(agent).CenterDistance &&
             !cell.Occupied;
    };
  };
  const auto moved = [&](int i, int column, int row) {
    MoveAgent(i, column, row, canvas);
    agents_[static_cast<std::size_t>(i)].Draw(canvas);
  };
  if (survey_ && survey_->KeepsLevels()) {
    TGridSurvey& survey = *survey_;
    ForEachAgent(
        true, [](const TAgent&) {},
        [&](int i) {
          TAgent& agent = agents_[static_cast<std::size_t>(i)];
          TGridSurvey::TTargets nearerCells;
          survey.FindFreeNearer(agent.Column, agent.Row, nearerCells);
          int column = 0;
          int row = 0;
          if (JumpToTarget(agent, DriftTries, nearerCells, nearerAndFree(agent), random, column,
                           row)) {
            moved(i, column, row);
          }
        });
  } else {
    ForEachAgent(
        true, [](const TAgent&) {},
        [&](int i) {
          TAgent& agent = agents_[static_cast<std::size_t>(i)];
          int column = 0;
          int row = 0;
          if (Jump(agent, DriftTries, nearerAndFree(agent), random, column, row)) {
            moved(i, column, row);
          }
        });
  }
  random_ = random;
}

// --- Geometry --------------------------------------------------------------------------------

void TWorld::WrapPosition(int& column, int& row) const {
  if (column < 0) {
    column += gridColumns_;
  } else if (column > gridColumns_ - 1) {
    column -= gridColumns_;
  }
  if (row < 0) {
    row += gridRows_;
  } else if (row > gridRows_ - 1) {
    row -= gridRows_;
  }
}

int TWorld::CellDistance(int x1, int y1, int x2, int y2) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  return RoundToInt(std::sqrt(dx * dx + dy * dy));
}

std::string ThresholdPercentText(int eighths, std::string_view decimalSeparator) {
  return FloatToStr(12.5 * eighths, decimalSeparator);
}

int TWorld::RoundedRoot(int square) {
  // The same double as CellDistance's sum of squares: squares of grid differences are exact.
  // The root of a whole number is never a whole number and a half (whose square would end in a
  // quarter), so rounding halves up instead of to the even neighbour changes nothing.
  return static_cast<int>(std::sqrt(static_cast<double>(square)) + 0.5);
}

}  // namespace segregation
