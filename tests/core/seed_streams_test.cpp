// A seeded source's runs: their seeds follow each other two apart (one stream for the centres, one
// for the placement), so that no two runs of a source draw from the same stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "random_source.h"

namespace segregation {
namespace {

std::vector<std::uint32_t> Draws(TRandomSource& source) {
  std::vector<std::uint32_t> draws;
  for (int i = 0; i < 16; ++i) {
    draws.push_back(source.Below(1u << 30));
  }
  return draws;
}

TEST(SeededSource, RunsFollowTwoSeedsApart) {
  for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{41}, std::uint64_t{1} << 52}) {
    TRandomSource source = TRandomSource::Seeded(seed);
    for (std::uint64_t run = 0; run < 4; ++run) {
      EXPECT_EQ(source.StartRun(), seed + 2 * run) << "run " << run << " of seed " << seed;
      EXPECT_EQ(source.RunSeed(), seed + 2 * run);
      source.Reseed();  // the placement
    }
  }
}

// The streams of a run are those of its seed s (the centres) and s + 1 (the placement), and the
// next run's begin with s + 2: four runs, eight streams, none drawn twice.
TEST(SeededSource, NoTwoRunsShareAStream) {
  TRandomSource source = TRandomSource::Seeded(2026);
  std::set<std::vector<std::uint32_t>> streams;
  for (int run = 0; run < 4; ++run) {
    const std::uint64_t seed = source.StartRun();
    const std::vector<std::uint32_t> centres = Draws(source);
    source.Reseed();
    const std::vector<std::uint32_t> placement = Draws(source);
    EXPECT_TRUE(streams.insert(centres).second) << "the centres of run " << run;
    EXPECT_TRUE(streams.insert(placement).second) << "the placement of run " << run;

    TRandomSource alone = TRandomSource::Seeded(seed + 1);
    EXPECT_EQ(Draws(alone), placement) << "a run's placement is the stream of its seed + 1";
  }
  EXPECT_EQ(streams.size(), 8u);
}

}  // namespace
}  // namespace segregation
