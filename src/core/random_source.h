#pragma once

#include <array>
#include <cstdint>

namespace segregation {

// The world's random source: uniform integers in [0, n) and reals in [0, 1) from one state
// (xoshiro256**). The world reseeds it at each centre setup and each placement of the population.
// A source made from the clock takes each new seed from a high-resolution clock, so runs differ;
// a seeded source takes seed, seed + 1, ... instead, so a seed gives the same run everywhere.
class TRandomSource {
 public:
  static TRandomSource FromClock();
  static TRandomSource Seeded(std::uint64_t seed);

  // Restarts the sequence from the next seed (from the clock, or the next of a seeded source).
  void Reseed();
  // Restarts the sequence from this seed.
  void Seed(std::uint64_t seed);

  // A uniform integer in [0, n), n >= 1 (Lemire's multiply-and-reject on 32 random bits).
  std::uint32_t Below(std::uint32_t n) {
    std::uint64_t product = std::uint64_t{Next32()} * n;
    if (static_cast<std::uint32_t>(product) < n) {
      product = Reject(product, n);
    }
    return static_cast<std::uint32_t>(product >> 32);
  }
  // A uniform real in [0, 1) from 53 random bits; 1 never occurs.
  double Real() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  TRandomSource(bool fromClock, std::uint64_t seed);

  static constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
  }
  std::uint64_t Next() {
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
  std::uint32_t Next32() {
    if (haveSpare_) {
      haveSpare_ = false;
      return spareBits_;
    }
    const std::uint64_t bits = Next();
    spareBits_ = static_cast<std::uint32_t>(bits);
    haveSpare_ = true;
    return static_cast<std::uint32_t>(bits >> 32);
  }
  // The rare second half of Below: draws again while the low half of the product falls in the
  // biased zone.
  std::uint64_t Reject(std::uint64_t product, std::uint32_t n);

  bool fromClock_;
  std::uint64_t nextSeed_;
  std::array<std::uint64_t, 4> state_{};
  // Below() takes 32 bits at a time; the unused half of the last 64-bit output waits here.
  std::uint32_t spareBits_ = 0;
  bool haveSpare_ = false;
};

}  // namespace segregation
