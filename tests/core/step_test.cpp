// The step cycle and run control: counting, stopping, new runs, pausing.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "number_text.h"
#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

TEST(Step, CountsEachStepAndGivesItsRecord) {
  test::TWorldFixture f;
  f.Start();
  EXPECT_EQ(f.World.StepCount(), 0);
  const TStepRecord first = f.World.Step();
  EXPECT_EQ(first.Step, 1);
  EXPECT_EQ(f.World.StepCount(), 1);
  EXPECT_EQ(first.Unsatisfied, 800);
  const TStepRecord second = f.World.Step();
  EXPECT_EQ(second.Step, 2);
  EXPECT_EQ(second.Satisfied + second.Unsatisfied, 800);
  EXPECT_GT(second.LikeShare, 0);
}

// Relocation, then the census, then drift. Two like agents side by side, satisfied, far from the
// middle centre, and an unsatisfied agent of the other kind beside them that jumps away: the
// census after the jump finds the pair satisfied at threshold 50 (before it, with the other
// neighbour, only half of their neighbours are like), and the drift after the census moves both.
// Had they drifted before the census, they would be apart and unsatisfied.
TEST(Step, RelocationThenCensusThenDrift) {
  test::TWorldFixture f;
  f.Settings.TenCenters = false;
  f.Settings.ThresholdEighths = 4;
  f.StartEmpty();
  const int left = f.PutAgent(30, 30, 0, true);
  const int right = f.PutAgent(31, 30, 0, true);
  const int other = f.PutAgent(30, 31, 1, false);
  f.World.Step();
  const auto agent = [&](int index) { return f.World.Agents()[static_cast<std::size_t>(index)]; };
  ASSERT_TRUE(agent(other).Column < 29 || agent(other).Column > 32 || agent(other).Row < 29 ||
              agent(other).Row > 31)
      << "the other agent jumped to a cell beside the pair";
  for (const int index : {left, right}) {
    const TAgent a = agent(index);
    const int startColumn = index == left ? 30 : 31;
    EXPECT_TRUE(a.Column != startColumn || a.Row != 30) << "agent " << index << " did not drift";
    EXPECT_LT(f.World.Cell(a.Column, a.Row).CenterDistance,
              f.World.Cell(startColumn, 30).CenterDistance);
    EXPECT_TRUE(a.Satisfied) << "agent " << index;
  }
  EXPECT_EQ(f.World.SatisfiedCount(), 2);
  EXPECT_EQ(f.World.UnsatisfiedCount(), 1);
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
}

TEST(Step, EmptyPopulationStopsAtTheFirstStep) {
  test::TWorldFixture f;
  f.StartEmpty();
  ASSERT_TRUE(f.World.Running());
  EXPECT_EQ(f.World.Step().Step, 1);
  EXPECT_FALSE(f.World.Running());
  EXPECT_TRUE(f.World.StoppedByItself());
}

// The run stops at the first step that begins with no unsatisfied agent; until then every step
// found at least one.
TEST(Step, RunStopsByItselfWhenNobodyIsUnsatisfied) {
  test::TWorldFixture f(2024);
  f.Start();
  while (f.World.Running() && f.World.StepCount() < 5000) {
    f.World.Step();
    if (f.World.Running()) {
      ASSERT_GT(f.World.UnsatisfiedCount(), 0);
      ASSERT_FALSE(f.World.StoppedByItself());
    }
  }
  ASSERT_FALSE(f.World.Running()) << "no stop within 5000 steps";
  EXPECT_TRUE(f.World.StoppedByItself());
  EXPECT_EQ(f.World.UnsatisfiedCount(), 0);
  EXPECT_EQ(f.World.SatisfiedCount(), 800);
  // A resumed run stops again at its next step unless the last census found someone unsatisfied.
  f.World.PauseOrResume();
  ASSERT_TRUE(f.World.Running());
  EXPECT_FALSE(f.World.StoppedByItself());
  f.World.Step();
  EXPECT_EQ(f.World.Running(), f.World.UnsatisfiedCount() > 0);
}

TEST(Step, AtThreshold100TheRunNeverStops) {
  test::TWorldFixture f;
  f.Settings.ThresholdEighths = 8;
  f.Start();
  for (int i = 0; i < 300; ++i) {
    f.World.Step();
    ASSERT_TRUE(f.World.Running());
    ASSERT_EQ(f.World.UnsatisfiedCount(), 800);
  }
}

// A threshold moved between steps counts from the next census on: until that census the record
// of the last step keeps the threshold its census judged by, and the next step's record gives
// the new one, with counts judged by it.
TEST(Step, ARecordGivesTheThresholdItsCensusJudgedBy) {
  test::TWorldFixture f;
  f.Settings.ThresholdEighths = 3;
  f.Start();
  for (int step = 0; step < 40; ++step) {
    f.World.Step();
  }
  ASSERT_EQ(f.World.Record().ThresholdEighths, 3);
  f.World.SetThresholdEighths(8);
  EXPECT_EQ(f.World.ThresholdEighths(), 8);
  EXPECT_EQ(f.World.Record().ThresholdEighths, 3) << "no census has judged by 8/8 yet";
  const TStepRecord judgedBefore = f.World.Step();
  EXPECT_EQ(judgedBefore.ThresholdEighths, 8);
  EXPECT_EQ(f.World.Record().ThresholdEighths, 8);
  // The relocation of that step still went by the flags of the census at 3/8; the next one goes
  // by 8/8, at which nobody is satisfied.
  EXPECT_GT(judgedBefore.Satisfied, 0);
  EXPECT_EQ(f.World.Step().Satisfied, 0);
}

// A new run without a seed of its own takes a fresh one from the world's source, and its
// settings give that seed: a new run with them is the same run again. A seeded source gives its
// runs seed, seed + 2, ...; a source from the clock a fresh seed each run.
TEST(RunControl, ANewRunWithoutASeedTakesAFreshOneAndKeepsIt) {
  TWorld seeded(40, 40, TRandomSource::Seeded(1000));
  TWorld fromClock(40, 40);
  for (TWorld* world : {&seeded, &fromClock}) {
    std::vector<std::uint64_t> seeds;
    for (int run = 0; run < 3; ++run) {
      world->NewRun(test::SettingsOf(500, run % 2 == 0, 4));
      ASSERT_TRUE(world->Settings().Seed.has_value());
      EXPECT_EQ(*world->Settings().Seed, world->RunSeed());
      EXPECT_LE(world->RunSeed(), MaxSeed);
      seeds.push_back(world->RunSeed());
    }
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_NE(seeds[1], seeds[2]);
    if (world == &seeded) {
      EXPECT_EQ(seeds, (std::vector<std::uint64_t>{1000, 1002, 1004}));
    }
    std::vector<TStepRecord> first;
    for (int step = 0; step < 50; ++step) {
      first.push_back(world->Step());
    }
    const TRunSettings again = world->Settings();
    TWorld other(40, 40, TRandomSource::Seeded(1));
    other.NewRun(again);
    world->NewRun(again);
    EXPECT_EQ(world->RunSeed(), seeds[2]);
    EXPECT_EQ(other.RunSeed(), seeds[2]);
    for (int step = 0; step < 50; ++step) {
      const TStepRecord mine = world->Step();
      const TStepRecord theirs = other.Step();
      ASSERT_EQ(mine.Satisfied, first[static_cast<std::size_t>(step)].Satisfied) << step;
      ASSERT_EQ(mine.LikeShare, first[static_cast<std::size_t>(step)].LikeShare) << step;
      ASSERT_EQ(theirs.LikeShare, mine.LikeShare) << step;
    }
  }
}

TEST(RunControl, PauseOrResumeTwiceLeavesTheRunAsItWas) {
  for (const bool running : {true, false}) {
    test::TWorldFixture f;
    f.Start();
    if (!running) {
      f.World.PauseOrResume();
    }
    ASSERT_EQ(f.World.Running(), running);
    f.World.PauseOrResume();
    EXPECT_EQ(f.World.Running(), !running);
    f.World.PauseOrResume();
    EXPECT_EQ(f.World.Running(), running);
  }
}

TEST(RunControl, NewRunWhilePausedStartsAFreshRunAtOnce) {
  test::TWorldFixture f;
  f.Start();
  for (int i = 0; i < 5; ++i) {
    f.World.Step();
  }
  f.World.PauseOrResume();
  ASSERT_FALSE(f.World.Running());
  f.World.NewRun(test::SettingsOf(300, false));
  EXPECT_TRUE(f.World.Running());
  EXPECT_EQ(f.World.StepCount(), 0);
  EXPECT_EQ(f.World.Agents().size(), 300u);
  EXPECT_TRUE(f.World.Cell(20, 20).IsCenter);
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
  for (const TAgent& a : f.World.Agents()) {
    EXPECT_FALSE(a.Satisfied);
  }
  EXPECT_EQ(f.World.Step().Unsatisfied, 300);
  EXPECT_EQ(f.World.StepCount(), 1);
}

// The window's count text: the integer grammar, and a count that does not fit on the grid, each
// refused with its message.
struct TCountTextCase {
  const char* Text;
  const char* Message;  // none: accepted
  int Count;
};

void PrintTo(const TCountTextCase& c, std::ostream* os) {
  *os << "'" << c.Text << "'";
}

class CountText : public ::testing::TestWithParam<TCountTextCase> {};

TEST_P(CountText, IsReadOrRefusedWithItsMessage) {
  const auto& c = GetParam();
  if (c.Message == nullptr) {
    EXPECT_EQ(AgentCountFromText(c.Text, 1600), c.Count);
    return;
  }
  try {
    AgentCountFromText(c.Text, 1600);
    ADD_FAILURE() << "accepted '" << c.Text << "'";
  } catch (const TConversionError& e) {
    EXPECT_STREQ(e.what(), c.Message);
  } catch (const TSettingsError& e) {
    EXPECT_STREQ(e.what(), c.Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CountText,
    ::testing::Values(
        TCountTextCase{"800", nullptr, 800}, TCountTextCase{"$320", nullptr, 800},
        TCountTextCase{" +800", nullptr, 800}, TCountTextCase{"1600", nullptr, 1600},
        TCountTextCase{"-5", nullptr, -5},  // an empty population, in the window
        TCountTextCase{"abc", "'abc' is not a valid integer value", 0},
        TCountTextCase{"", "'' is not a valid integer value", 0},
        TCountTextCase{"12abc", "'12abc' is not a valid integer value", 0},
        TCountTextCase{"1.5", "'1.5' is not a valid integer value", 0},
        TCountTextCase{"8e2", "'8e2' is not a valid integer value", 0},
        TCountTextCase{"2147483648", "'2147483648' is not a valid integer value", 0},
        TCountTextCase{"1601", "'1601' agents do not fit on the 1600 cells", 0},
        TCountTextCase{" $FFFF", "' $FFFF' agents do not fit on the 1600 cells", 0},
        TCountTextCase{"0x7FFFFFFF", "'0x7FFFFFFF' agents do not fit on the 1600 cells", 0},
        TCountTextCase{"2147483647", "'2147483647' agents do not fit on the 1600 cells", 0}));

// Settings a run cannot have are refused with a message naming the setting, and the new run
// changes nothing: population, cells with their marks, step count and run state stay as they
// were, and later steps run normally.
struct TRefusedCase {
  TRunSettings Settings;
  const char* Message;
};

void PrintTo(const TRefusedCase& c, std::ostream* os) {
  *os << c.Message;
}

TRunSettings Refused(int agents, int eighths, std::uint64_t seed) {
  TRunSettings settings = test::SettingsOf(agents, true, eighths);
  settings.Seed = seed;
  return settings;
}

class RefusedSettings : public ::testing::TestWithParam<TRefusedCase> {};

TEST_P(RefusedSettings, AreReportedWithTheirMessageAndChangeNothing) {
  for (const bool running : {true, false}) {
    test::TWorldFixture f;
    f.Start();
    for (int i = 0; i < 3; ++i) {
      f.World.Step();
    }
    if (!running) {
      f.World.PauseOrResume();
    }
    const std::uint64_t seed = f.World.RunSeed();
    const std::vector<TAgent> agents = f.World.Agents();
    const std::vector<TCell> cells = f.World.Grid().Cells();
    try {
      f.World.NewRun(GetParam().Settings);
      ADD_FAILURE() << "accepted";
    } catch (const TSettingsError& e) {
      EXPECT_STREQ(e.what(), GetParam().Message);
    }
    EXPECT_EQ(f.World.StepCount(), 3);
    EXPECT_EQ(f.World.Running(), running);
    EXPECT_EQ(f.World.RunSeed(), seed);
    EXPECT_EQ(f.World.Settings().Agents, 800);
    ASSERT_EQ(f.World.Agents().size(), agents.size());
    for (std::size_t i = 0; i < agents.size(); ++i) {
      const TAgent& a = f.World.Agents()[i];
      ASSERT_TRUE(a.Column == agents[i].Column && a.Row == agents[i].Row &&
                  a.Kind == agents[i].Kind && a.Satisfied == agents[i].Satisfied);
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const TCell& c = f.World.Grid().Cells()[k];
      ASSERT_TRUE(c.Occupied == cells[k].Occupied && c.AgentIndex == cells[k].AgentIndex &&
                  c.State == cells[k].State && c.IsCenter == cells[k].IsCenter &&
                  c.CenterDistance == cells[k].CenterDistance);
    }
    // The old run goes on as if nothing had happened.
    f.World.Step();
    EXPECT_EQ(f.World.StepCount(), 4);
    EXPECT_EQ(f.World.SatisfiedCount() + f.World.UnsatisfiedCount(), 800);
    EXPECT_TRUE(test::OccupancyIsSound(f.World));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedSettings,
    ::testing::Values(TRefusedCase{Refused(1601, 3, 1),
                                   "'1601' agents do not fit on the 1600 cells"},
                      TRefusedCase{Refused(-1, 3, 1), "an agent count of -1 is below 0"},
                      TRefusedCase{Refused(800, 9, 1), "threshold 9/8 is outside 0/8 to 8/8"},
                      TRefusedCase{Refused(800, -1, 1), "threshold -1/8 is outside 0/8 to 8/8"},
                      TRefusedCase{Refused(800, 3, MaxSeed + 1),
                                   "seed 9007199254740992 is above 9007199254740991"}));

TEST(RunControl, AThresholdOutsideTheEighthsIsRefusedDuringARun) {
  test::TWorldFixture f;
  f.Start();
  EXPECT_THROW(f.World.SetThresholdEighths(9), TSettingsError);
  EXPECT_EQ(f.World.ThresholdEighths(), 3);
  f.World.SetThresholdEighths(8);
  EXPECT_EQ(f.World.ThresholdEighths(), 8);
  EXPECT_EQ(f.World.Settings().ThresholdEighths, 3) << "the run was set up at 3/8";
}

// The bookkeeping holds after every phase of many seeded runs, whatever the population size,
// centre mode and threshold.
struct TSoundnessCase {
  int Agents;
  bool TenCenters;
  int Eighths;
};

void PrintTo(const TSoundnessCase& c, std::ostream* os) {
  *os << c.Agents << " agents, " << (c.TenCenters ? "ten centres" : "middle centre")
      << ", threshold " << c.Eighths << "/8";
}

class Soundness : public ::testing::TestWithParam<TSoundnessCase> {};

TEST_P(Soundness, HoldsAfterEveryPhase) {
  const auto& c = GetParam();
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    test::TWorldFixture f(seed * 7919);
    f.Settings = test::SettingsOf(c.Agents, c.TenCenters, c.Eighths);
    f.Start();
    ASSERT_TRUE(test::OccupancyIsSound(f.World)) << "after placement";
    for (int step = 1; step <= 40; ++step) {
      f.World.RelocateUnsatisfied();
      ASSERT_TRUE(test::OccupancyIsSound(f.World)) << "relocation of step " << step;
      ASSERT_EQ(f.World.SatisfiedCount() + f.World.UnsatisfiedCount(), c.Agents);
      f.World.UpdateSatisfaction();
      ASSERT_TRUE(test::OccupancyIsSound(f.World)) << "census of step " << step;
      f.World.DriftTowardCenters();
      ASSERT_TRUE(test::OccupancyIsSound(f.World)) << "drift of step " << step;
    }
  }
}

std::vector<TSoundnessCase> SoundnessCases() {
  std::vector<TSoundnessCase> cases;
  for (const int agents : {0, 1, 800, 1599, 1600}) {
    for (const bool ten : {true, false}) {
      for (const int eighths : {0, 3, 8}) {
        cases.push_back({agents, ten, eighths});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, Soundness, ::testing::ValuesIn(SoundnessCases()),
                         [](const auto& param_info) {
                           return "N" + IntToStr(param_info.param.Agents) +
                                  (param_info.param.TenCenters ? "_Ten_" : "_Middle_") + "T" +
                                  IntToStr(param_info.param.Eighths);
                         });

}  // namespace
}  // namespace segregation
