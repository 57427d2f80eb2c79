#include "page_model.h"

#include <stdexcept>

#include "number_text.h"

namespace segregation {
namespace {

constexpr int GridExtent = 40;

}  // namespace

TPageModel::TPageModel()
    : world_(std::make_unique<TWorld>(window_, GridExtent, GridExtent)),
      looks_(static_cast<std::size_t>(GridExtent * GridExtent), 0) {
  world_->CreateCells();
  NewRun(window_.AgentCount, window_.TenCentersChecked, settings_.ThresholdEighths, std::nullopt);
}

bool TPageModel::NewRun(std::string_view countText, bool tenCenters, int thresholdEighths,
                        std::optional<std::string_view> seedText) {
  message_.clear();
  std::optional<std::uint64_t> seed;
  if (seedText) {
    seed = ReadSeed(*seedText);
    if (!seed) {
      message_ = "'" + std::string(*seedText) + "' is not a valid seed: give a whole number from 0 to " +
                 std::to_string(LargestSeed) + ".";
      return false;
    }
  }
  const std::string previousCount = window_.AgentCount;
  const bool previousTen = window_.TenCentersChecked;
  window_.AgentCount = std::string(countText);
  window_.TenCentersChecked = tenCenters;
  try {
    world_->NewRun(seed);
  } catch (const std::exception& error) {
    window_.AgentCount = previousCount;
    window_.TenCentersChecked = previousTen;
    message_ = std::string(error.what()) + ".";
    return false;
  }
  settings_.Agents = static_cast<int>(world_->Agents().size());
  settings_.TenCenters = tenCenters;
  SetThresholdEighths(thresholdEighths);
  last_ = {};
  history_.clear();
  historyCut_ = false;
  // After a setup the page draws every cell.
  LookAgain();
  changed_.resize(looks_.size());
  for (std::size_t i = 0; i < looks_.size(); ++i) {
    changed_[i] = static_cast<std::int32_t>(i);
  }
  return true;
}

void TPageModel::SetThresholdEighths(int eighths) {
  settings_.ThresholdEighths = eighths;
  window_.SetThresholdEighths(eighths);
}

int TPageModel::Step() {
  world_->Step();
  last_ = {world_->StepCount(), world_->SatisfiedCount(), world_->UnsatisfiedCount(),
           world_->LikeShare(), world_->MeanCenterDistance()};
  if (history_.size() < KeptSteps) {
    history_.push_back(last_);
  } else {
    historyCut_ = true;
  }
  LookAgain();
  return static_cast<int>(changed_.size());
}

void TPageModel::LookAgain() {
  changed_.clear();
  const int columns = world_->GridColumns();
  for (int row = 0; row < world_->GridRows(); ++row) {
    for (int column = 0; column < columns; ++column) {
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
      const auto index = static_cast<std::size_t>(row * columns + column);
      if (looks_[index] != look) {
        looks_[index] = look;
        changed_.push_back(static_cast<std::int32_t>(index));
      }
    }
  }
}

std::string TPageModel::ExportData() const {
  return RunDataCsv(settings_, world_->RunSeed(), history_, historyCut_);
}

std::string RunDataCsv(const TRunSettings& settings, std::uint64_t seed,
                       const std::vector<TStepRecord>& steps, bool cut) {
  const auto real = [](double value) { return FloatToStr(value, "."); };
  const auto comment = [](std::string_view name, const std::string& value) {
    return "# " + std::string(name) + ": " + value + "\n";
  };
  std::string text;
  text += comment(field::Agents, IntToStr(settings.Agents));
  text += comment(field::Centres, std::string(CentresName(settings.TenCenters)));
  text += comment(field::ThresholdEighths, IntToStr(settings.ThresholdEighths));
  text += comment(field::ThresholdPercent, real(settings.ThresholdPercent()));
  text += comment(field::Seed, std::to_string(seed));
  if (cut) {
    const int last = steps.empty() ? 0 : steps.back().Step;
    text +=
        "# cut after step " + IntToStr(last) + ": the run went on, its later steps are not kept\n";
  }
  text += std::string(field::Step) + "," + std::string(field::Satisfied) + "," +
          std::string(field::Unsatisfied) + "," + std::string(field::LikeShare) + "," +
          std::string(field::MeanCenterDistance) + "\n";
  for (const TStepRecord& step : steps) {
    text += IntToStr(step.Step) + "," + IntToStr(step.Satisfied) + "," +
            IntToStr(step.Unsatisfied) + "," + real(step.LikeShare) + "," +
            real(step.MeanCenterDistance) + "\n";
  }
  return text;
}

}  // namespace segregation
