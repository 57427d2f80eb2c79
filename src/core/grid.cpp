#include "grid.h"

namespace segregation {

TGrid::TGrid(int columns, int rows, int leastExtent) : TTorus(columns, rows, leastExtent) {
  // A step allocates nothing: room for the changes of many steps is made here.
  changedCells_.resize(static_cast<std::size_t>(4 * CellCount()));
  if (TGridSurvey::Fits(columns)) {
    survey_.emplace(columns, rows);
    indexed_ = SurveyServes(nullptr);
  }
}

bool TGrid::SurveyServes(const std::vector<TAgent>* agents) const {
  if (!survey_ || plainOnly_ || !survey_->KeepsLevels() || survey_->OtherStates()) {
    return false;
  }
  if (agents != nullptr) {
    for (const TAgent& agent : *agents) {
      if (agent.Kind != 0 && agent.Kind != 1) {
        return false;
      }
    }
  }
  return true;
}

void TGrid::TakeInEdits(const std::vector<TAgent>& agents) {
  NoteAllChanged();
  indexed_ = false;
  if (survey_ && !plainOnly_) {
    survey_->Take(Cells());
    indexed_ = SurveyServes(&agents);
  }
}

void TGrid::UsePlainRules() {
  plainOnly_ = true;
  indexed_ = false;
  survey_.reset();
}

void TGrid::CountNeighbours(int column, int row) {
  TPlainRules::CountNeighbours(*this, column, row);
  if (indexed_) {
    survey_->ForgetCensus();  // its sums hold the counts of the last census
  }
}

}  // namespace segregation
