#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <vector>

#include "agenten.h"
#include "cell_P.h"
#include "census.h"
#include "grid_survey.h"
#include "plain_rules.h"
#include "torus.h"

namespace segregation {

// The world's grid: the torus's cells with a fast index beside them, the grid survey
// (grid_survey.h), whose row words the census and the searches for a cell to jump to read instead
// of visiting the cells one by one. The grid keeps the index up to date itself: every change of a
// cell's occupancy goes through its operations (Record, Vacate, Move), a centre setup
// through LayOutCenters, and cells written by hand are taken in with TakeInEdits.
//
// Which machinery serves the census and the searches is decided when the grid is set up (made,
// its centres laid out, its edits taken in): the survey, or the plain rules (plain_rules.h) on
// grids too wide for row words, where the distances spread over more levels than the survey
// keeps, or where kinds other than 0 and 1 stand on the grid. The survey is kept up only while it
// serves, and read afresh when it serves again.
//
// The grid also keeps which cells changed, for a view that draws only those.
class TGrid : public TTorus {
 public:
  static constexpr int Reach = TGridSurvey::Reach;  // the farthest a jump goes along each axis
  static_assert(TPlainRules::Reach == Reach);

  TGrid(int columns, int rows, int leastExtent);

  // The cells are read as they are, and written through the operations below.
  const TCell& Cell(int column, int row) const { return TTorus::Cell(column, row); }
  const std::vector<TCell>& Cells() const { return TTorus::Cells(); }

  // --- Occupancy -----------------------------------------------------------------------------
  bool IsFree(int column, int row) const { return !Cell(column, row).Occupied; }
  // Whether the cell at (column, row) is occupied and records agent `index` of kind `kind`.
  bool Records(int column, int row, int index, int kind) const {
    const TCell& cell = Cell(column, row);
    return cell.Occupied && cell.AgentIndex == index && cell.State == kind;
  }
  // Agent `index`, of kind `kind`, is recorded in the cell at (column, row), which is occupied
  // from now on, whatever it held before.
  void Record(int column, int row, int index, int kind);
  // The cell at (column, row) is left empty (it keeps the State and AgentIndex it had).
  void Vacate(int column, int row);
  // Agent `index`, of kind `kind`, leaves the cell (fromColumn, fromRow) for the free cell
  // (toColumn, toRow) and is recorded there.
  void Move(int fromColumn, int fromRow, int toColumn, int toRow, int index, int kind);

  // --- Setup ---------------------------------------------------------------------------------
  // A centre setup: layOut(cells) writes every cell of the torus it is given, empty, with its
  // centre flag and its distances; the index takes the new distances.
  template <typename TLayOut>
  void LayOutCenters(TLayOut layOut);
  // The cells for writing by hand; TakeInEdits() ends the edit.
  TTorus& CellsToEdit() { return *this; }
  // After the cells (and the agents standing on them) were written by hand: the index reads the
  // cells afresh.
  void TakeInEdits(const std::vector<TAgent>& agents);
  // From now on the plain rules serve, whatever the grid.
  void UsePlainRules();

  // --- Census and searches -----------------------------------------------------------------
  // Calls phase(search) with the searches that serve the grid: the survey's or the plain rules'.
  template <typename TPhase>
  void Searching(TPhase phase) {
    if (indexed_) {
      phase(*survey_);
    } else {
      TPlainRules plain(*this);
      phase(plain);
    }
  }
  // Every occupied cell counts its neighbours and judge(cell) rules on the agent recorded there,
  // by `satisfaction`; returns the sums over the occupied cells.
  template <typename TJudge>
  TCensusSums Census(const TSatisfaction& satisfaction, TJudge judge);
  // Fills SameCount and OtherCount of the cell at (column, row).
  void CountNeighbours(int column, int row);
  // Whether the index holds what the cells hold (for assertions).
  bool IndexIsCurrent() const { return !indexed_ || survey_->Holds(Cells()); }

  // --- Changed cells -------------------------------------------------------------------------
  // From now on the grid keeps which cells change (off by default).
  void TrackChanges(bool track) {
    trackChanges_ = track;
    NoteAllChanged();
  }
  // Calls changed(column, row) for every cell whose occupancy, agent or centre changed since the
  // last ClearChanges() (every cell after a setup, when too many changes piled up, or when
  // changes are not tracked); a cell may come more than once.
  template <typename TChanged>
  void ForEachChangedCell(TChanged changed) const;
  void ClearChanges() {
    changedCount_ = 0;
    allChanged_ = !trackChanges_;  // untracked, any cell may have changed
  }
  void NoteAllChanged() {
    changedCount_ = 0;
    allChanged_ = true;
  }

 private:
  // Both cells of a move, out of line: the moves of a grid that does not track changes stay as
  // short as they were.
  [[gnu::noinline]] void NoteMoveChanged(int fromColumn, int fromRow, int toColumn, int toRow) {
    NoteChanged(fromColumn, fromRow);
    NoteChanged(toColumn, toRow);
  }
  void NoteChanged(int column, int row) {
    if (trackChanges_ && !allChanged_) {
      if (changedCount_ == changedCells_.size()) [[unlikely]] {
        NoteAllChanged();  // more than a redraw of every cell is worth
        return;
      }
      changedCells_[changedCount_++] = {column, row};
    }
  }
  // Whether the survey serves the grid as it stands now.
  bool SurveyServes(const std::vector<TAgent>* agents) const;

  // The row words; none on grids too wide for them.
  std::optional<TGridSurvey> survey_;
  bool indexed_ = false;    // the survey serves, and is kept up
  bool plainOnly_ = false;  // UsePlainRules()
  // The threshold the survey's last census judged by: a census by another judges every cell.
  std::optional<double> surveyThreshold_;

  // The cells changed since ClearChanges(), when tracked; all of them after a setup.
  bool trackChanges_ = false;
  bool allChanged_ = true;
  struct TChangedCell {
    int Column;
    int Row;
  };
  // Room made once; the first changedCount_ entries hold the changes.
  std::vector<TChangedCell> changedCells_;
  std::size_t changedCount_ = 0;
};

template <typename TLayOut>
void TGrid::LayOutCenters(TLayOut layOut) {
  layOut(static_cast<TTorus&>(*this));
  NoteAllChanged();
  indexed_ = false;
  if (survey_ && !plainOnly_) {
    survey_->TakeEmpty(Cells());  // every cell is empty now
    indexed_ = SurveyServes(nullptr);
  }
}

// Inlined into the phases that move agents: as a call it costs 2 to 3 % more instructions a step.
[[gnu::always_inline]] inline void TGrid::Move(int fromColumn, int fromRow, int toColumn, int toRow,
                                               int index, int kind) {
  TCell& vacated = TTorus::Cell(fromColumn, fromRow);
  TCell& taken = TTorus::Cell(toColumn, toRow);
  assert(!taken.Occupied && "an agent moves only to a free cell");
  vacated.Occupied = false;
  if (indexed_) {
    survey_->NoteMoved(fromColumn, fromRow, toColumn, toRow, kind);
  }
  if (trackChanges_) [[unlikely]] {
    NoteMoveChanged(fromColumn, fromRow, toColumn, toRow);
  }
  taken.AgentIndex = index;
  taken.State = kind;
  taken.Occupied = true;
}

inline void TGrid::Record(int column, int row, int index, int kind) {
  TCell& cell = TTorus::Cell(column, row);
  const bool changes = !cell.Occupied || cell.State != kind;
  const bool otherAgent = cell.AgentIndex != index;
  cell.AgentIndex = index;
  cell.State = kind;
  cell.Occupied = true;
  NoteChanged(column, row);
  if (indexed_) {
    if (changes) {
      survey_->Note(column, row, cell);
    } else if (otherAgent) {
      survey_->NoteRecord(column, row);
    }
  }
}

inline void TGrid::Vacate(int column, int row) {
  TCell& cell = TTorus::Cell(column, row);
  if (cell.Occupied) {
    cell.Occupied = false;
    NoteChanged(column, row);
    if (indexed_) {
      survey_->Note(column, row, cell);
    }
  }
}

template <typename TJudge>
TCensusSums TGrid::Census(const TSatisfaction& satisfaction, TJudge judge) {
  if (!indexed_) {
    return TPlainRules(*this).Census(*this, judge);
  }
  if (surveyThreshold_ != satisfaction.Threshold()) {
    survey_->AllCensusDue();  // every agent is judged again
    surveyThreshold_ = satisfaction.Threshold();
  }
  const TCensusSums sums = survey_->Census(*this, judge);
  // A census ends a round of searches: the survey weighs what remembering them saved.
  survey_->WeighMemory();
  return sums;
}

template <typename TChanged>
void TGrid::ForEachChangedCell(TChanged changed) const {
  if (allChanged_) {
    for (int row = 0; row < Rows(); ++row) {
      for (int column = 0; column < Columns(); ++column) {
        changed(column, row);
      }
    }
    return;
  }
  for (std::size_t i = 0; i < changedCount_; ++i) {
    changed(changedCells_[i].Column, changedCells_[i].Row);
  }
}

}  // namespace segregation
