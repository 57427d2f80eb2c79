#include "random_source.h"

#include <chrono>

namespace segregation {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

std::uint64_t ClockSeed() {
  const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  return static_cast<std::uint64_t>(now);
}

}  // namespace

TRandomSource::TRandomSource(bool fromClock, std::uint64_t seed)
    : fromClock_(fromClock), nextSeed_(seed) {
  Reseed();
}

TRandomSource TRandomSource::FromClock() {
  return TRandomSource(true, 0);
}

TRandomSource TRandomSource::Seeded(std::uint64_t seed) {
  return TRandomSource(false, seed);
}

void TRandomSource::Reseed() {
  Seed(fromClock_ ? ClockSeed() : nextSeed_++);
}

void TRandomSource::Seed(std::uint64_t seed) {
  for (auto& word : state_) {
    word = SplitMix64(seed);
  }
  haveSpare_ = false;
}

std::uint64_t TRandomSource::Next() {
  const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

std::uint32_t TRandomSource::Next32() {
  if (haveSpare_) {
    haveSpare_ = false;
    return spareBits_;
  }
  const std::uint64_t bits = Next();
  spareBits_ = static_cast<std::uint32_t>(bits);
  haveSpare_ = true;
  return static_cast<std::uint32_t>(bits >> 32);
}

std::uint32_t TRandomSource::Below(std::uint32_t n) {
  std::uint64_t product = std::uint64_t{Next32()} * n;
  auto low = static_cast<std::uint32_t>(product);
  if (low < n) {
    const std::uint32_t threshold = (0u - n) % n;
    while (low < threshold) {
      product = std::uint64_t{Next32()} * n;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

double TRandomSource::Real() {
  return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

}  // namespace segregation
