#include "random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "agenten.h"

namespace segregation {
namespace {

// Pearson's chi-square statistic of observed counts against equal expected counts.
template <std::size_t N>
double ChiSquare(const std::array<int, N>& counts, int draws) {
  const double expected = static_cast<double>(draws) / N;
  double sum = 0;
  for (const int c : counts) {
    sum += (c - expected) * (c - expected) / expected;
  }
  return sum;
}

TEST(RandomSource, BelowStaysInRange) {
  auto random = TRandomSource::Seeded(7);
  for (const std::uint32_t n : {1u, 2u, 21u, 40u, 1600u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 20000; ++i) {
      ASSERT_LT(random.Below(n), n) << "n = " << n;
    }
  }
}

// Batched draws are uniform and independent: every pair of consecutive draws, within a batch
// and across the start of the next, is equally likely. Now and then a draw of another base comes
// between two pairs; it starts a batch of its own.
TEST(RandomSource, BatchedDrawsAreUniformAndIndependent) {
  for (const std::uint32_t n : {2u, 3u, 21u}) {
    auto random = TRandomSource::Seeded(29);
    std::array<int, 21 * 21> pairs{};
    const int draws = 200 * static_cast<int>(n * n);
    for (int i = 0; i < draws; ++i) {
      if (i % 97 == 0) {
        ASSERT_LT(random.BelowBatched(7), 7u);
      }
      const std::uint32_t first = random.BelowBatched(n);
      const std::uint32_t second = random.BelowBatched(n);
      ASSERT_LT(first, n);
      ASSERT_LT(second, n);
      ++pairs[first * n + second];
    }
    double chiSquare = 0;
    const double expected = 200;
    for (std::uint32_t cell = 0; cell < n * n; ++cell) {
      chiSquare += (pairs[cell] - expected) * (pairs[cell] - expected) / expected;
    }
    // 99.99 % quantiles for n * n - 1 = 3, 8 and 440 degrees of freedom.
    const double limit = n == 2 ? 21.1 : (n == 3 ? 31.8 : 559.0);
    EXPECT_LT(chiSquare, limit) << "n = " << n;
  }
}

// A pair of batched draws below n is one batched draw below n * n split into its two digits in
// base n, highest first: the same sequence, draw for draw, across batches and across draws of
// another base in between.
TEST(RandomSource, TwoBatchedDrawsAreOneDrawOfTheSquare) {
  for (const std::uint32_t n : {2u, 3u, 21u}) {
    auto pairs = TRandomSource::Seeded(31);
    auto squares = TRandomSource::Seeded(31);
    for (int i = 0; i < 5000; ++i) {
      if (i % 97 == 0) {
        ASSERT_EQ(pairs.BelowBatched(7), squares.BelowBatched(7));
      }
      const auto [first, second] = pairs.TwoBelowBatched(n);
      const std::uint32_t square = squares.BelowBatched(n * n);
      ASSERT_EQ(first, square / n) << "n = " << n << ", draw " << i;
      ASSERT_EQ(second, square % n) << "n = " << n << ", draw " << i;
    }
  }
}

// Drawing pairs until one is taken draws the pairs TwoBelowBatched would, one by one, and stops
// at the taken one or after `count`: the source is left where as many single draws leave it,
// across batches and draws of another base in between. The runs of draws have every length from
// one to beyond a batch's six pairs of base 21.
TEST(RandomSource, PairsDrawnUntilTakenAreTheSingleDraws) {
  for (const std::uint32_t n : {3u, 21u}) {
    auto runs = TRandomSource::Seeded(17);
    auto singles = TRandomSource::Seeded(17);
    for (int run = 0; run < 400; ++run) {
      if (run % 13 == 0) {
        ASSERT_EQ(runs.BelowBatched(5), singles.BelowBatched(5));
      }
      const int count = 1 + run % 9;
      const int takenAt = run % 11;  // beyond `count` now and then: nothing taken
      int drawn = 0;
      std::array<std::uint32_t, 2> lastSingle{};
      const auto last = runs.TwoBelowBatchedUntil(n, count, [&](std::uint32_t x, std::uint32_t y) {
        const auto single = singles.TwoBelowBatched(n);
        lastSingle = single;
        EXPECT_EQ(x, single[0]) << "n = " << n << ", run " << run << ", draw " << drawn;
        EXPECT_EQ(y, single[1]) << "n = " << n << ", run " << run << ", draw " << drawn;
        return ++drawn > takenAt;
      });
      ASSERT_EQ(drawn, std::min(count, takenAt + 1)) << "n = " << n << ", run " << run;
      ASSERT_EQ(last, lastSingle) << "n = " << n << ", run " << run;
      const auto next = singles.TwoBelowBatched(n);
      const auto after = runs.TwoBelowBatched(n);
      ASSERT_EQ(after, next) << "n = " << n << ", run " << run;
    }
  }
}

TEST(RandomSource, RealIsInUnitIntervalAndCentred) {
  auto random = TRandomSource::Seeded(11);
  double sum = 0;
  const int draws = 100000;
  for (int i = 0; i < draws; ++i) {
    const double x = random.Real();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    sum += x;
  }
  EXPECT_NEAR(sum / draws, 0.5, 0.01);
}

TEST(RandomSource, SameSeedSameSequenceAndReseedMovesOn) {
  auto a = TRandomSource::Seeded(42);
  auto b = TRandomSource::Seeded(42);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 100; ++i) {
    first.push_back(a.Below(1000));
    ASSERT_EQ(first.back(), b.Below(1000));
  }
  a.Reseed();
  std::vector<std::uint32_t> afterReseed;
  for (int i = 0; i < 100; ++i) {
    afterReseed.push_back(a.Below(1000));
  }
  EXPECT_NE(first, afterReseed);
  // Seeding again with the original seed restarts the original sequence.
  a.Seed(42);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(first[static_cast<std::size_t>(i)], a.Below(1000));
  }
}

TEST(RandomSource, ClockSeededSourcesDiffer) {
  auto a = TRandomSource::FromClock();
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 16; ++i) {
    first.push_back(a.Below(1u << 30));
  }
  a.Reseed();
  std::vector<std::uint32_t> second;
  for (int i = 0; i < 16; ++i) {
    second.push_back(a.Below(1u << 30));
  }
  EXPECT_NE(first, second);
}

// Every heading from (-10, -10) to (10, 10) is drawn equally often: each offset is uniform and
// the two are independent.
TEST(Agent, ChangeHeadingDrawsUniformHeadings) {
  auto random = TRandomSource::Seeded(3);
  TAgent agent;
  std::array<int, 21 * 21> counts{};
  const int draws = 441 * 250;
  for (int i = 0; i < draws; ++i) {
    agent.ChangeHeading(random, 10);
    ASSERT_GE(agent.StepX, -10);
    ASSERT_LE(agent.StepX, 10);
    ASSERT_GE(agent.StepY, -10);
    ASSERT_LE(agent.StepY, 10);
    ++counts[static_cast<std::size_t>((agent.StepX + 10) * 21 + agent.StepY + 10)];
  }
  for (std::size_t heading = 0; heading < counts.size(); ++heading) {
    EXPECT_GT(counts[heading], 0) << "never drawn: (" << int(heading / 21) - 10 << ", "
                                  << int(heading % 21) - 10 << ")";
  }
  // 440 degrees of freedom: 559 is the 99.99 % quantile.
  EXPECT_LT(ChiSquare(counts, draws), 559.0);
}

TEST(Agent, RandomBetweenIncludesBothEnds) {
  auto random = TRandomSource::Seeded(5);
  std::array<int, 3> counts{};
  for (int i = 0; i < 3000; ++i) {
    const int v = TAgent::RandomBetween(random, -1, 1);
    ASSERT_GE(v, -1);
    ASSERT_LE(v, 1);
    ++counts[static_cast<std::size_t>(v + 1)];
  }
  EXPECT_LT(ChiSquare(counts, 3000), 18.4);  // 2 degrees of freedom, 99.99 %
}

}  // namespace
}  // namespace segregation
