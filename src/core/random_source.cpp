#include "random_source.h"

#include <chrono>

namespace segregation {
std::uint64_t TRandomSource::ClockSeed() {
  const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  return SplitMix64Mix(static_cast<std::uint64_t>(now)) >> 11;
}

TRandomSource::TRandomSource(bool fromClock, std::uint64_t seed)
    : fromClock_(fromClock), nextSeed_(seed + 1), runSeed_(seed), nextRunSeed_(seed) {
  Seed(seed);
}

TRandomSource TRandomSource::FromClock() {
  return TRandomSource(true, ClockSeed());
}

TRandomSource TRandomSource::Seeded(std::uint64_t seed) {
  return TRandomSource(false, seed);
}

std::uint64_t TRandomSource::StartRun() {
  if (nextRunSeedSet_) {
    runSeed_ = nextRunSeed_;
    nextRunSeedSet_ = false;
  } else if (fromClock_) {
    runSeed_ = ClockSeed();
  } else {
    runSeed_ = nextRunSeed_;
  }
  // A seeded source's runs follow one another two seeds apart: one for the centres, one for
  // the placement.
  nextRunSeed_ = runSeed_ + 2;
  nextSeed_ = runSeed_ + 1;
  Seed(runSeed_);
  return runSeed_;
}

void TRandomSource::SetNextRunSeed(std::uint64_t seed) {
  nextRunSeed_ = seed;
  nextRunSeedSet_ = true;
}

void TRandomSource::Reseed() {
  Seed(nextSeed_++);
}

void TRandomSource::Seed(std::uint64_t seed) {
  for (auto& word : state_) {
    word = SplitMix64(seed);
  }
  haveSpare_ = false;
  batchLeft_ = 0;
}

std::uint64_t TRandomSource::Reject(std::uint64_t product, std::uint32_t n) {
  const std::uint32_t threshold = (0u - n) % n;
  while (static_cast<std::uint32_t>(product) < threshold) {
    product = std::uint64_t{Next32()} * n;
  }
  return product;
}

std::uint64_t TRandomSource::NextBatchDraw() {
  return FirstBatchDraw();
}

TRandomSource::TBatchBase TRandomSource::BatchBaseFor(std::uint32_t n) {
  constexpr std::uint64_t MaxPower = std::uint64_t{1} << 53;
  TBatchBase base;
  base.Base = n;
  base.Power = n;
  base.Digits = 1;
  while (base.Power <= MaxPower / n) {
    base.Power *= n;
    ++base.Digits;
  }
  // Lemire's rejection: x * power / 2^64 rounded down is uniform below power for the x whose
  // product has a low half of at least 2^64 mod power; at most 2^-11 of them are rejected.
  base.Threshold = (0 - base.Power) % base.Power;
  return base;
}

}  // namespace segregation
