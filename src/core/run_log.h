#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "run.h"

namespace segregation {

// What a front end keeps of the run it shows, for its export: the settings the run was set up
// with, its seed, and the records of its first steps, up to a cap of a million; a run that goes
// on past the cap is marked cut, and its export says after which step.
class TRunLog {
 public:
  static constexpr std::size_t KeptSteps = 1'000'000;

  // A smaller cap is for tests, which reach it cheaply.
  explicit TRunLog(std::size_t cap = KeptSteps) : cap_(cap) {}

  // A new run: no steps kept, not cut.
  void Start(const TRunSettings& settings, std::uint64_t seed);
  // The record of the run's next step: kept while fewer than the cap are, else the log is cut.
  void Add(const TStepRecord& step);

  const TRunSettings& Settings() const { return settings_; }
  std::uint64_t Seed() const { return seed_; }
  const std::vector<TStepRecord>& Steps() const { return steps_; }
  // Whether the run went on past the steps kept.
  bool Cut() const { return cut_; }
  std::size_t Cap() const { return cap_; }

  // The run data as every front end exports it (RunDataText).
  std::string ExportText() const;

 private:
  std::size_t cap_;
  TRunSettings settings_;
  std::uint64_t seed_ = 0;
  std::vector<TStepRecord> steps_;
  bool cut_ = false;
};

}  // namespace segregation
