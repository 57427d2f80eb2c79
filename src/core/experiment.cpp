/*
 * Steps one world to its end while condensing the steps into a record, and derives sweep seeds by
 * hashing.
 */
#include "experiment.h"

#include "random_source.h"
#include "world.h"

namespace segregation {

std::string_view CentresName(bool tenCenters) {
  return tenCenters ? "ten" : "middle";
}

TRunRecord MakeRun(const TRunSettings& settings, int maxSteps,
                   const std::function<void(const TStepRecord&)>& onStep) {
  TWorld world(StandardColumns, StandardRows);
  world.NewRun(settings);
  TRunRecord run;
  // Read back from the world, as settings without a seed get one from the clock.
  run.Seed = world.RunSeed();
  // With maxSteps at 0 or below no step is made, and Last and FirstLikeShare keep their defaults.
  while (world.Running() && world.StepCount() < maxSteps) {
    const TStepRecord step = world.Step();
    if (step.Step == 1) {
      run.FirstLikeShare = step.LikeShare;
    }
    if (onStep) {
      onStep(step);
    }
    run.Last = step;
  }
  run.Stopped = world.StoppedByItself();
  run.Steps = world.StepCount();
  return run;
}

std::uint64_t RunSeedOf(std::uint64_t sweepSeed, const TRunSettings& settings, int runIndex) {
  std::uint64_t h = SplitMix64Mix(sweepSeed);
  for (const std::int64_t part :
       {std::int64_t{settings.Agents}, std::int64_t{settings.TenCenters},
        std::int64_t{settings.ThresholdEighths}, std::int64_t{runIndex}}) {
    // Mixing between parts makes their order count: swapping two unequal values changes the chain.
    h = SplitMix64Mix(h ^ static_cast<std::uint64_t>(part));
  }
  // Dropping 11 of 64 bits leaves 53, which a double holds exactly.
  return h >> 11;
}

}  // namespace segregation
