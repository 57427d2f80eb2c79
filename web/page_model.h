#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run.h"
#include "run_export.h"
#include "run_log.h"
#include "world.h"

namespace segregation {

// What the page shows of the world and keeps of its run: the cells' looks, the cells a step
// changed, the run's step records for its export, and the message of a refused value. The page
// reads the controls' texts with the window's number grammar and gets the window's messages.
class TPageModel {
 public:
  // How a cell looks, one byte a cell: whether it holds an agent, the agent's kind, a centre.
  static constexpr std::uint8_t LookOccupied = 1;
  static constexpr std::uint8_t LookKindOne = 2;
  static constexpr std::uint8_t LookCenter = 4;

  // A 40 x 40 world with the window's settings (800 agents, ten centres, 3/8), its first run set
  // up from the clock and running.
  TPageModel();

  // Sets up a new run with the agent count as typed, the centre mode and, when a seed text is
  // given, that seed (from the clock otherwise). A count or seed that is refused leaves the run
  // as it was; Message() then says why, in the window's words. Returns whether it was set up.
  bool NewRun(std::string_view countText, bool tenCenters, int thresholdEighths,
              std::optional<std::string_view> seedText);
  // One step. Its cells are looked at by Look(), once for all the steps a frame makes.
  void Step();
  // Looks again at the cells the steps since the last look (or the setup) changed; returns how
  // many look different now (ChangedCells()).
  int Look();
  void PauseOrResume() { world_->PauseOrResume(); }
  bool Running() const { return world_->Running(); }
  // Whether the last step stopped the run, no agent being unsatisfied (until it is resumed).
  bool StoppedByItself() const { return world_->StoppedByItself(); }
  // The track bar moved: the next census judges at this threshold.
  void SetThresholdEighths(int eighths);

  // Row by row, one look a cell.
  const std::vector<std::uint8_t>& CellLooks() const { return looks_; }
  // Indices (row * columns + column) of the cells whose look the last look or setup changed.
  std::span<const std::int32_t> ChangedCells() const { return {changed_.data(), changedCount_}; }
  int Columns() const { return world_->GridColumns(); }
  int Rows() const { return world_->GridRows(); }

  // The last step's record (all zero before the first step of a run).
  const TStepRecord& Last() const { return last_; }
  // The settings the run was set up with (the threshold it started with): a new run with them
  // and its seed is the same run again.
  const TRunSettings& Settings() const { return world_->Settings(); }
  std::uint64_t RunSeed() const { return world_->RunSeed(); }
  // The run's steps so far as comma-separated values, as the window exports them.
  std::string ExportData() const;
  // The same text in parts, so that a long run's text is never held whole: part 0 the comment
  // and header lines, part p the lines of the p-th ExportPartSteps steps; empty after the last.
  static constexpr std::size_t ExportPartSteps = 20'000;
  // The parts of one export share the texts of the reals written so far, until EndExport.
  std::string ExportPart(std::size_t part);
  void EndExport();
  // Keeps the first `steps` steps of a run instead of a million (a smaller cap for tests), from
  // the run in hand on.
  void KeepSteps(std::size_t steps);
  const std::string& Message() const { return message_; }

 private:
  // Finds the cells whose look the world changed since it last looked; after a setup, every cell.
  void LookAgain(bool everyCell);

  std::unique_ptr<TWorld> world_;
  TStepRecord last_;
  TRunLog runLog_;  // the run's steps kept for its export, as the window keeps them
  std::unique_ptr<TRunDataLines> exportLines_;  // the export in hand's lines, while it is made
  std::vector<std::uint8_t> looks_;
  std::vector<std::int32_t> changed_;  // its first changedCount_ entries
  std::size_t changedCount_ = 0;
  std::string message_;
};

}  // namespace segregation
