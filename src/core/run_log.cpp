/*
 * Keeps the first steps of one run for its export; Start has to come before the first Add of each
 * new run, or its steps would join those of the run before.
 */
#include "run_log.h"

#include "run_export.h"

namespace segregation {

void TRunLog::Start(const TRunSettings& settings, std::uint64_t seed) {
  settings_ = settings;
  seed_ = seed;
  steps_.clear();
  cut_ = false;
}

void TRunLog::Add(const TStepRecord& step) {
  if (steps_.size() < cap_) {
    steps_.push_back(step);
  } else {
    cut_ = true;
  }
}

std::string TRunLog::ExportText() const {
  return RunDataText(settings_, seed_, steps_, cut_);
}

}  // namespace segregation
