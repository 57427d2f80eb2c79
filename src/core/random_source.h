#pragma once

#include <array>
#include <cstdint>

namespace segregation {

// SplitMix64: advances `state` by the golden gamma and returns the new state mixed, every input
// bit reaching every output bit. It seeds the random source and makes run seeds.
constexpr std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}
// One value mixed: SplitMix64 from the state `value`.
constexpr std::uint64_t SplitMix64Mix(std::uint64_t value) {
  return SplitMix64(value);
}

// The world's random source: uniform integers in [0, n) and reals in [0, 1) from one state
// (xoshiro256**).
//
// A run has one seed. The world starts a run at each centre setup, which seeds the source with
// the run's seed s, and reseeds it at the placement of the population, with s + 1 (any further
// reseed takes s + 2, ...). A source made from the clock takes each run's seed from a
// high-resolution clock (ClockSeed), so runs differ; a seeded source gives its runs the seeds seed,
// seed + 2, ... one after another. Either can be told the seed of its next run, so a seed gives
// the same run wherever it is made.
class TRandomSource {
 public:
  static TRandomSource FromClock();
  // A seed from a high-resolution clock, mixed, with 53 bits as every seed has.
  static std::uint64_t ClockSeed();
  // A source whose first run has the seed `seed`.
  static TRandomSource Seeded(std::uint64_t seed);

  // Starts a run: seeds the source with the next run's seed and returns it.
  std::uint64_t StartRun();
  // The seed the next StartRun uses, in place of the clock's or the next of a seeded source.
  void SetNextRunSeed(std::uint64_t seed);
  // The seed of the run started last (for a source that has started none, its first seed).
  std::uint64_t RunSeed() const { return runSeed_; }

  // Restarts the sequence from the next seed of the run.
  void Reseed();
  // Restarts the sequence from this seed. Out of line: where clang 14 inlined it into Reseed()
  // and made the four words' mixing two-lane vector operations (WebAssembly's SIMD), it read the
  // seed again from memory after Reseed() had counted it up, and a run's placement came from the
  // next seed.
  [[gnu::noinline]] void Seed(std::uint64_t seed);

  // A uniform integer in [0, n), n >= 1 (Lemire's multiply-and-reject on 32 random bits).
  std::uint32_t Below(std::uint32_t n) {
    std::uint64_t product = std::uint64_t{Next32()} * n;
    if (static_cast<std::uint32_t>(product) < n) {
      product = Reject(product, n);
    }
    return static_cast<std::uint32_t>(product >> 32);
  }
  // A uniform integer in [0, n), 2 <= n < 2^26, from a batch: one 64-bit draw x, accepted when
  // not in the biased zone, stands for a uniform number v below n^k (the largest power of n up to
  // 2^53), and each call takes the next of v's k digits in base n, highest first, with one
  // multiplication: x * n = digit * 2^64 + rest, and the rest goes on as x. The digits of a
  // uniform v are uniform and independent, so a batch gives k draws as good as k calls of Below,
  // for one draw of the source. Another n starts a new batch.
  std::uint32_t BelowBatched(std::uint32_t n) {
    TakeDigit(n);
    return TakeDigitOf(batch_, n);
  }
  // Two uniform integers in [0, n), n * n < 2^26: one BelowBatched(n * n) in base n, highest
  // digit first, with no division. x * n = first * 2^64 + y and y * n = second * 2^64 + rest give
  // x * n^2 = (first * n + second) * 2^64 + rest: the draw and the rest BelowBatched(n * n) takes.
  std::array<std::uint32_t, 2> TwoBelowBatched(std::uint32_t n) {
    TakeDigit(n * n);
    return TakePair(batch_, n);
  }
  // TwoBelowBatched(n) drawn again and again, each pair handed to take(first, second) as it is
  // drawn, until take says yes or `count` pairs (at least one) are drawn; returns the last pair.
  // For loops of many draws: the batch's draw and its digits left are kept in locals, and a batch
  // that runs out in the loop is followed by one drawn out of line, so that the source's state
  // stays out of the registers the loop needs. Inlined, so that take's locals stay locals: made a
  // call, as clang made it for WebAssembly, they went to memory (a twentieth of the page's step
  // there with ten centres).
  template <typename TTake>
  [[gnu::always_inline]] std::array<std::uint32_t, 2> TwoBelowBatchedUntil(std::uint32_t n,
                                                                           int count, TTake take) {
    if (n * n != batchBase_.Base) [[unlikely]] {
      NextBatch(n * n);
    }
    std::uint64_t draw = batch_;
    std::uint32_t digitsLeft = batchLeft_;
    std::array<std::uint32_t, 2> pair{};
    for (int left = count; left > 0; --left) {
      if (digitsLeft == 0) [[unlikely]] {
        draw = NextBatchDraw();
        digitsLeft = batchBase_.Digits;
      }
      --digitsLeft;
      pair = TakePair(draw, n);
      if (take(pair[0], pair[1])) {
        break;
      }
    }
    batch_ = draw;
    batchLeft_ = digitsLeft;
    return pair;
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
  // The leading digit in base n of a batch's draw: draw * n = digit * 2^64 + rest, and the draw
  // goes on as the rest.
  static std::uint32_t TakeDigitOf(std::uint64_t& draw, std::uint32_t n) {
#if defined(__wasm__)
    // WebAssembly has no 64 x 64 -> 128-bit multiplication (a 128-bit product is a call into the
    // compiler's run-time library): the same product from two 32 x 32 -> 64-bit ones. The upper
    // half's product is at most (2^32 - 1)^2, so adding the carry of the lower one cannot overflow.
    const std::uint64_t lower = (draw & 0xFFFF'FFFFu) * n;
    const std::uint64_t upper = (draw >> 32) * n + (lower >> 32);
    draw = (upper << 32) | (lower & 0xFFFF'FFFFu);
    return static_cast<std::uint32_t>(upper >> 32);
#else
    __extension__ using TWide = unsigned __int128;
    const TWide product = static_cast<TWide>(draw) * n;
    draw = static_cast<std::uint64_t>(product);
    return static_cast<std::uint32_t>(product >> 64);
#endif
  }
  // The next two digits in base n of a batch's draw, highest first; the draw goes on as the rest.
  static std::array<std::uint32_t, 2> TakePair(std::uint64_t& draw, std::uint32_t n) {
    const std::uint32_t first = TakeDigitOf(draw, n);
    return {first, TakeDigitOf(draw, n)};
  }
  // Counts off the next digit in base n: batch_ then holds the draw whose leading digit it is. A
  // batch begins when none is left or the last was of another base, as a batch gives digits of
  // one base only.
  void TakeDigit(std::uint32_t n) {
    if (batchLeft_ == 0 || n != batchBase_.Base) [[unlikely]] {
      NextBatch(n);
    }
    --batchLeft_;
  }
  // Draws the next batch for BelowBatched(n). Written here, so that a source the compiler keeps
  // in registers stays there.
  void NextBatch(std::uint32_t n) {
    if (n != batchBase_.Base) [[unlikely]] {
      batchBase_ = BatchBaseFor(n);
    }
    batch_ = FirstBatchDraw();
    batchLeft_ = batchBase_.Digits;
  }
  // The draw that stands for the next batch of the base set: the first not in the biased zone.
  std::uint64_t FirstBatchDraw() {
    std::uint64_t x = Next();
    while (x * batchBase_.Power < batchBase_.Threshold) {  // rarely: at most once in 2048 batches
      x = Next();
    }
    return x;
  }
  // FirstBatchDraw() out of line.
  [[gnu::noinline]] std::uint64_t NextBatchDraw();
  // A base of batches: the power of it a batch stands for, its digits and its biased zone.
  struct TBatchBase {
    std::uint32_t Base = 0;
    std::uint32_t Digits = 0;
    std::uint64_t Power = 0;
    std::uint64_t Threshold = 0;
  };
  static TBatchBase BatchBaseFor(std::uint32_t n);
  // The rare second half of Below: draws again while the low half of the product falls in the
  // biased zone.
  std::uint64_t Reject(std::uint64_t product, std::uint32_t n);

  bool fromClock_;
  std::uint64_t nextSeed_;       // the next Reseed's
  std::uint64_t runSeed_;        // the seed of the run started last
  std::uint64_t nextRunSeed_;    // a seeded source's next run
  bool nextRunSeedSet_ = false;  // SetNextRunSeed gave the next run's seed
  std::array<std::uint64_t, 4> state_{};
  // Below() takes 32 bits at a time; the unused half of the last 64-bit output waits here.
  std::uint32_t spareBits_ = 0;
  bool haveSpare_ = false;
  // BelowBatched's batch: what is left of its draw, the digits left in it, and their base with
  // the power of it a batch stands for, its digits and its biased zone.
  std::uint64_t batch_ = 0;
  std::uint32_t batchLeft_ = 0;
  TBatchBase batchBase_;
};

}  // namespace segregation
