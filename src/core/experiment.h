#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "run.h"

namespace segregation {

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
// Not a field of the records: the name under which a file states the unit of the centre distance.
inline constexpr std::string_view MeanCenterDistanceUnit = "mean_centre_distance_unit";
}  // namespace field

// The centre mode as records write it: "ten" or "middle".
std::string_view CentresName(bool tenCenters);

// Makes the run of these settings (with their seed, or one from the clock) on a 40 x 40 world,
// exactly the run the window makes when set up with them, and steps it until it stops by itself
// or reaches `maxSteps`. Calls onStep, if given, after every step. Throws TSettingsError for
// settings a run cannot have.
TRunRecord MakeRun(const TRunSettings& settings, int maxSteps,
                   const std::function<void(const TStepRecord&)>& onStep = {});

// The seed of run `runIndex` of a setting in a sweep with seed `sweepSeed`: it depends on those
// alone, so a sweep gives the same runs however it is split up or ordered. Run seeds have 53 bits.
std::uint64_t RunSeedOf(std::uint64_t sweepSeed, const TRunSettings& settings, int runIndex);

}  // namespace segregation
