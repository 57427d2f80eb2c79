#include "page_model.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "number_text.h"
#include "run_export.h"

namespace segregation {

TPageModel::TPageModel()
    : world_(std::make_unique<TWorld>(StandardColumns, StandardRows)),
      looks_(static_cast<std::size_t>(StandardCellCount), 0),
      changed_(looks_.size()) {
  world_->TrackChanges(true);
  NewRun("800", true, 3, std::nullopt);
}

bool TPageModel::NewRun(std::string_view countText, bool tenCenters, int thresholdEighths,
                        std::optional<std::string_view> seedText) {
  message_.clear();
  try {
    // The seed first, as the window reads it before it reads the count.
    const std::optional<std::uint64_t> seed =
        seedText ? std::optional(SeedFromText(*seedText)) : std::nullopt;
    TRunSettings settings =
        SettingsFromForm(countText, tenCenters, thresholdEighths, world_->CellCount());
    settings.Seed = seed;
    world_->NewRun(settings);
  } catch (const std::exception& error) {
    message_ = std::string(error.what()) + ".";
    return false;
  }
  last_ = {};
  runLog_.Start(world_->Settings(), world_->RunSeed());
  LookAgain(true);  // a setup changes every cell
  return true;
}

void TPageModel::SetThresholdEighths(int eighths) {
  world_->SetThresholdEighths(eighths);
}

void TPageModel::Step() {
  last_ = world_->Step();
  runLog_.Add(last_);
}

int TPageModel::Look() {
  LookAgain(false);
  return static_cast<int>(changedCount_);
}

void TPageModel::LookAgain(bool everyCell) {
  // Without a branch on the cell's state or on whether its look changed: neither follows a
  // pattern a branch could predict, and each cell's index is written whether it is kept or not.
  const int columns = world_->GridColumns();
  const TCell* const cells = world_->Grid().Cells().data();
  std::uint8_t* const looks = looks_.data();
  std::size_t count = 0;
  world_->ForEachChangedCell([&](int column, int row) {
    const auto index = static_cast<std::size_t>(row * columns + column);
    const TCell& cell = cells[index];
    const unsigned occupied = cell.Occupied ? 1 : 0;
    const unsigned look = (occupied * LookOccupied) |
                          ((occupied & (cell.State == 1 ? 1 : 0)) * LookKindOne) |
                          (cell.IsCenter ? LookCenter : 0);
    // A cell the world names twice is drawn once, one that changed back not at all: every visit
    // of a cell reads the same look, so no cell is kept twice, and no more are kept than there
    // are cells.
    assert(count < changed_.size());
    const unsigned before = looks[index];
    looks[index] = static_cast<std::uint8_t>(look);
    changed_[count] = static_cast<std::int32_t>(index);
    count += everyCell || look != before ? 1 : 0;
  });
  changedCount_ = count;
  world_->ClearChanges();
}

std::string TPageModel::ExportData() const {
  return runLog_.ExportText();
}

void TPageModel::KeepSteps(std::size_t steps) {
  runLog_ = TRunLog(steps);
  runLog_.Start(world_->Settings(), world_->RunSeed());
}

std::string TPageModel::ExportPart(std::size_t part) {
  if (part == 0) {
    exportLines_ = std::make_unique<TRunDataLines>();
    return RunDataHead(runLog_.Settings(), runLog_.Seed(), runLog_.Steps(), runLog_.Cut());
  }
  if (!exportLines_) {
    exportLines_ = std::make_unique<TRunDataLines>();
  }
  std::string text;
  const std::size_t from = (part - 1) * ExportPartSteps;
  exportLines_->Append(text, runLog_.Steps(), from, from + ExportPartSteps);
  return text;
}

void TPageModel::EndExport() {
  exportLines_.reset();
}

}  // namespace segregation
