#include "experiment.h"

#include "headless_window.h"
#include "number_text.h"
#include "world.h"

namespace segregation {
namespace {

// SplitMix64's finaliser: every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

std::string_view CentresName(bool tenCenters) {
  return tenCenters ? "ten" : "middle";
}

TRunRecord MakeRun(const TRunSettings& settings, std::uint64_t seed,
                   const std::function<void(const TStepRecord&)>& onStep) {
  THeadlessWindow window;
  window.AgentCount = IntToStr(settings.Agents);
  window.TenCentersChecked = settings.TenCenters;
  window.SetThresholdEighths(settings.ThresholdEighths);
  TWorld world(window, 40, 40, TRandomSource::Seeded(seed));
  world.CreateCells();
  world.CreateAgents(world.ReadAgentCount());

  TRunRecord run;
  run.Seed = seed;
  while (window.Timer && world.StepCount() < settings.MaxSteps) {
    world.Step();
    const TStepRecord step{world.StepCount(), world.SatisfiedCount(), world.UnsatisfiedCount(),
                           world.LikeShare(), world.MeanCenterDistance()};
    if (step.Step == 1) {
      run.FirstLikeShare = step.LikeShare;
    }
    if (onStep) {
      onStep(step);
    }
    run.Last = step;
  }
  run.Stopped = !window.Timer;
  run.Steps = world.StepCount();
  return run;
}

std::uint64_t RunSeedOf(std::uint64_t sweepSeed, const TRunSettings& settings, int runIndex) {
  std::uint64_t h = Mix(sweepSeed);
  for (const std::int64_t part :
       {std::int64_t{settings.Agents}, std::int64_t{settings.TenCenters},
        std::int64_t{settings.ThresholdEighths}, std::int64_t{runIndex}}) {
    h = Mix(h ^ static_cast<std::uint64_t>(part));
  }
  return h >> 11;
}

}  // namespace segregation
