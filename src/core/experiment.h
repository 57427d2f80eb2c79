#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace segregation {

// One setting of an experiment: the window's three settings and how long a run may take.
struct TRunSettings {
  int Agents = 800;
  bool TenCenters = true;
  int ThresholdEighths = 3;
  int MaxSteps = 3000;  // a run still going after this many steps is recorded as not stopped

  double ThresholdPercent() const { return 12.5 * ThresholdEighths; }
};

// What one step of a run leaves: the counts of its relocation and the measures of its census.
struct TStepRecord {
  int Step = 0;
  int Satisfied = 0;
  int Unsatisfied = 0;
  double LikeShare = 0;
  double MeanCenterDistance = 0;
};

// A whole run: its seed, whether it stopped by itself within the step limit, the step it
// stopped at (or the limit), the last step's record and the like share of its first step (the
// world still mixed).
struct TRunRecord {
  std::uint64_t Seed = 0;
  bool Stopped = false;
  int Steps = 0;
  TStepRecord Last;
  double FirstLikeShare = 0;
};

// The names of the records' fields, shared by every program that writes them.
namespace field {
inline constexpr std::string_view Agents = "agents";
inline constexpr std::string_view Centres = "centres";
inline constexpr std::string_view ThresholdEighths = "threshold_eighths";
inline constexpr std::string_view ThresholdPercent = "threshold_percent";
inline constexpr std::string_view Run = "run";
inline constexpr std::string_view Seed = "seed";
inline constexpr std::string_view Stopped = "stopped";
inline constexpr std::string_view Steps = "steps";
inline constexpr std::string_view Step = "step";
inline constexpr std::string_view Satisfied = "satisfied";
inline constexpr std::string_view Unsatisfied = "unsatisfied";
inline constexpr std::string_view LikeShare = "like_share";
inline constexpr std::string_view MeanCenterDistance = "mean_centre_distance";
inline constexpr std::string_view FirstLikeShare = "like_share_step1";
}  // namespace field

// The centre mode as records write it: "ten" or "middle".
std::string_view CentresName(bool tenCenters);

// Makes the run of `seed` with these settings on a 40 x 40 world without a window, exactly the
// run the window makes when set up with that seed and these settings, and steps it until it
// stops by itself or reaches the step limit. Calls onStep, if given, after every step. The agent
// count must fit on the grid (TPopulationError otherwise).
TRunRecord MakeRun(const TRunSettings& settings, std::uint64_t seed,
                   const std::function<void(const TStepRecord&)>& onStep = {});

// The seed of run `runIndex` of a setting in a sweep with seed `sweepSeed`: it depends on those
// alone, so a sweep gives the same runs however it is split up or ordered. Run seeds have 53 bits,
// so that a spreadsheet or a JSON reader that takes numbers as doubles keeps them exact.
std::uint64_t RunSeedOf(std::uint64_t sweepSeed, const TRunSettings& settings, int runIndex);

}  // namespace segregation
