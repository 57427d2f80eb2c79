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
  std::uint32_t Below(std::uint32_t n);
  // A uniform real in [0, 1) from 53 random bits; 1 never occurs.
  double Real();

 private:
  TRandomSource(bool fromClock, std::uint64_t seed);
  std::uint64_t Next();
  std::uint32_t Next32();

  bool fromClock_;
  std::uint64_t nextSeed_;
  std::array<std::uint64_t, 4> state_{};
  // Below() takes 32 bits at a time; the unused half of the last 64-bit output waits here.
  std::uint32_t spareBits_ = 0;
  bool haveSpare_ = false;
};

}  // namespace segregation
