#include "page_model.h"

#include <algorithm>
#include <stdexcept>

#include "number_text.h"
#include "run_export.h"

namespace segregation {

TPageModel::TPageModel()
    : world_(std::make_unique<TWorld>(StandardColumns, StandardRows)),
      looks_(static_cast<std::size_t>(StandardCellCount), 0) {
  world_->TrackChanges(true);
  NewRun("800", true, 3, std::nullopt);
}

bool TPageModel::NewRun(std::string_view countText, bool tenCenters, int thresholdEighths,
                        std::optional<std::string_view> seedText) {
  message_.clear();
  TRunSettings settings;
  if (seedText) {
    settings.Seed = ReadSeed(*seedText);
    if (!settings.Seed) {
      message_ = "'" + std::string(*seedText) +
                 "' is not a valid seed: give a whole number from 0 to " + std::to_string(MaxSeed) +
                 ".";
      return false;
    }
  }
  try {
    // Below 0, an empty population, as in the window.
    settings.Agents = std::max(AgentCountFromText(countText, world_->CellCount()), 0);
    settings.TenCenters = tenCenters;
    settings.ThresholdEighths = thresholdEighths;
    world_->NewRun(settings);
  } catch (const std::exception& error) {
    message_ = std::string(error.what()) + ".";
    return false;
  }
  last_ = {};
  history_.clear();
  historyCut_ = false;
  LookAgain(true);  // a setup changes every cell
  return true;
}

void TPageModel::SetThresholdEighths(int eighths) {
  world_->SetThresholdEighths(eighths);
}

int TPageModel::Step() {
  last_ = world_->Step();
  if (history_.size() < KeptSteps) {
    history_.push_back(last_);
  } else {
    historyCut_ = true;
  }
  LookAgain(false);
  return static_cast<int>(changed_.size());
}

void TPageModel::LookAgain(bool everyCell) {
  changed_.clear();
  const int columns = world_->GridColumns();
  world_->ForEachChangedCell([&](int column, int row) {
    const TCell& cell = world_->Cell(column, row);
    std::uint8_t look = 0;
    if (cell.Occupied) {
      look |= LookOccupied;
      if (cell.State == 1) {
        look |= LookKindOne;
      }
    }
    if (cell.IsCenter) {
      look |= LookCenter;
    }
    // A cell the world names twice is drawn once, one that changed back not at all.
    const auto index = static_cast<std::size_t>(row * columns + column);
    if (everyCell || looks_[index] != look) {
      looks_[index] = look;
      changed_.push_back(static_cast<std::int32_t>(index));
    }
  });
  world_->ClearChanges();
}

std::string TPageModel::ExportData() const {
  return RunDataText(world_->Settings(), world_->RunSeed(), history_, historyCut_);
}

}  // namespace segregation
