// The step cycle and run control: counting, stopping, new runs, pausing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "number_text.h"
#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

TEST(Step, CountsAndShowsEachStep) {
  test::TWorldFixture f;
  f.Start();
  EXPECT_EQ(f.Window.StepLabel, "lbl_Steps");
  f.World.Step();
  EXPECT_EQ(f.World.StepCount(), 1);
  EXPECT_EQ(f.Window.StepLabel, "1");
  f.World.Step();
  EXPECT_EQ(f.Window.StepLabel, "2");
  EXPECT_EQ(f.World.SatisfiedCount() + f.World.UnsatisfiedCount(), 800);
}

// Relocation, then the census, then drift. Two like agents side by side, satisfied, far from the
// middle centre, and an unsatisfied agent of the other kind beside them that jumps away: the
// census after the jump finds the pair satisfied at threshold 50 (before it, with the other
// neighbour, only half of their neighbours are like), and the drift after the census moves both.
// Had they drifted before the census, they would be apart and unsatisfied.
TEST(Step, RelocationThenCensusThenDrift) {
  test::TWorldFixture f;
  f.Window.TenCentersChecked = false;
  f.Window.Threshold = "50";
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
  f.World.Step();
  EXPECT_FALSE(f.Window.Timer);
  EXPECT_EQ(f.Window.StepLabel, "1");
}

// The run stops at the first step that begins with no unsatisfied agent; until then every step
// found at least one.
TEST(Step, RunStopsByItselfWhenNobodyIsUnsatisfied) {
  test::TWorldFixture f(2024);
  f.Start();
  while (f.Window.Timer && f.World.StepCount() < 5000) {
    f.World.Step();
    if (f.Window.Timer) {
      ASSERT_GT(f.World.UnsatisfiedCount(), 0);
    }
  }
  ASSERT_FALSE(f.Window.Timer) << "no stop within 5000 steps";
  EXPECT_EQ(f.World.UnsatisfiedCount(), 0);
  EXPECT_EQ(f.World.SatisfiedCount(), 800);
  EXPECT_EQ(f.Window.StepLabel, IntToStr(f.World.StepCount()));
  // A resumed run stops again at its next step unless the last census found someone unsatisfied.
  f.World.PauseOrResume();
  ASSERT_TRUE(f.Window.Timer);
  f.World.Step();
  EXPECT_EQ(f.Window.Timer, f.World.UnsatisfiedCount() > 0);
}

TEST(Step, AtThreshold100TheRunNeverStops) {
  test::TWorldFixture f;
  f.Window.Threshold = "100";
  f.Start();
  for (int i = 0; i < 300; ++i) {
    f.World.Step();
    ASSERT_TRUE(f.Window.Timer);
    ASSERT_EQ(f.World.UnsatisfiedCount(), 800);
  }
}

TEST(RunControl, PauseOrResumeTwiceLeavesTheRunAsItWas) {
  for (const bool running : {true, false}) {
    test::TWorldFixture f;
    f.Start();
    f.Window.Timer = running;
    f.World.PauseOrResume();
    EXPECT_EQ(f.Window.Timer, !running);
    f.World.PauseOrResume();
    EXPECT_EQ(f.Window.Timer, running);
  }
}

TEST(RunControl, NewRunWhilePausedStartsAFreshRunAtOnce) {
  test::TWorldFixture f;
  f.Start();
  for (int i = 0; i < 5; ++i) {
    f.World.Step();
  }
  f.World.PauseOrResume();
  ASSERT_FALSE(f.Window.Timer);
  f.Window.AgentCount = "300";
  f.Window.TenCentersChecked = false;
  EXPECT_EQ(f.World.NewRun(), 300);
  EXPECT_TRUE(f.Window.Timer);
  EXPECT_EQ(f.World.StepCount(), 0);
  EXPECT_EQ(f.Window.StepLabel, "5") << "the label keeps its number until the next step ends";
  EXPECT_EQ(f.World.Agents().size(), 300u);
  EXPECT_TRUE(f.World.Cell(20, 20).IsCenter);
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
  for (const TAgent& a : f.World.Agents()) {
    EXPECT_FALSE(a.Satisfied);
  }
  f.World.Step();
  EXPECT_EQ(f.World.UnsatisfiedCount(), 300);
  EXPECT_EQ(f.Window.StepLabel, "1");
}

// A refused agent count is reported with its message, by reading the count and by a new run
// alike, and the new run changes nothing: population, cells with their marks, step count, timer,
// and the drawing surface stay as they were, and later steps run normally.
struct TRefusedCase {
  const char* Text;
  const char* Message;
  bool NotAnInteger;  // else: more agents than cells
};

void PrintTo(const TRefusedCase& c, std::ostream* os) {
  *os << "'" << c.Text << "'";
}

class RefusedCount : public ::testing::TestWithParam<TRefusedCase> {};

template <typename TWork>
void ExpectRefused(const TRefusedCase& c, TWork work) {
  try {
    work();
    ADD_FAILURE() << "accepted '" << c.Text << "'";
  } catch (const TConversionError& e) {
    EXPECT_TRUE(c.NotAnInteger);
    EXPECT_STREQ(e.what(), c.Message);
  } catch (const TPopulationError& e) {
    EXPECT_FALSE(c.NotAnInteger);
    EXPECT_STREQ(e.what(), c.Message);
  }
}

TEST_P(RefusedCount, IsReportedWithItsMessageAndChangesNothing) {
  for (const bool running : {true, false}) {
    test::TWorldFixture f;
    f.Start();
    for (int i = 0; i < 3; ++i) {
      f.World.Step();
    }
    f.Window.Timer = running;
    const std::vector<TAgent> agents = f.World.Agents();
    std::vector<TCell> cells;
    for (int row = 0; row < 40; ++row) {
      for (int column = 0; column < 40; ++column) {
        cells.push_back(f.World.Cell(column, row));
      }
    }
    const std::size_t drawings = f.Window.Surface.Drawings.size();
    f.Window.AgentCount = GetParam().Text;
    ExpectRefused(GetParam(), [&] { f.World.ReadAgentCount(); });
    ExpectRefused(GetParam(), [&] { f.World.NewRun(); });
    EXPECT_EQ(f.World.StepCount(), 3);
    EXPECT_EQ(f.Window.Timer, running);
    EXPECT_EQ(f.Window.Surface.Drawings.size(), drawings);
    ASSERT_EQ(f.World.Agents().size(), agents.size());
    for (std::size_t i = 0; i < agents.size(); ++i) {
      const TAgent& a = f.World.Agents()[i];
      ASSERT_TRUE(a.Column == agents[i].Column && a.Row == agents[i].Row &&
                  a.Kind == agents[i].Kind && a.Satisfied == agents[i].Satisfied);
    }
    std::size_t k = 0;
    for (int row = 0; row < 40; ++row) {
      for (int column = 0; column < 40; ++column, ++k) {
        const TCell& c = f.World.Cell(column, row);
        ASSERT_TRUE(c.Occupied == cells[k].Occupied && c.AgentIndex == cells[k].AgentIndex &&
                    c.State == cells[k].State && c.IsCenter == cells[k].IsCenter &&
                    c.CenterDistance == cells[k].CenterDistance);
      }
    }
    // The old run goes on as if nothing had happened.
    f.World.Step();
    EXPECT_EQ(f.World.StepCount(), 4);
    EXPECT_EQ(f.World.SatisfiedCount() + f.World.UnsatisfiedCount(), 800);
    EXPECT_TRUE(test::OccupancyIsSound(f.World));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedCount,
    ::testing::Values(
        TRefusedCase{"abc", "'abc' is not a valid integer value", true},
        TRefusedCase{"", "'' is not a valid integer value", true},
        TRefusedCase{"12abc", "'12abc' is not a valid integer value", true},
        TRefusedCase{"1.5", "'1.5' is not a valid integer value", true},
        TRefusedCase{"8e2", "'8e2' is not a valid integer value", true},
        TRefusedCase{"2147483648", "'2147483648' is not a valid integer value", true},
        TRefusedCase{"1601", "'1601' agents do not fit on the 1600 cells", false},
        TRefusedCase{" $FFFF", "' $FFFF' agents do not fit on the 1600 cells", false},
        TRefusedCase{"0x7FFFFFFF", "'0x7FFFFFFF' agents do not fit on the 1600 cells", false},
        TRefusedCase{"2147483647", "'2147483647' agents do not fit on the 1600 cells", false}));

// The bookkeeping holds after every phase of many seeded runs, whatever the population size,
// centre mode and threshold.
struct TSoundnessCase {
  int Agents;
  bool TenCenters;
  const char* Threshold;
};

void PrintTo(const TSoundnessCase& c, std::ostream* os) {
  *os << c.Agents << " agents, " << (c.TenCenters ? "ten centres" : "middle centre")
      << ", threshold " << c.Threshold;
}

class Soundness : public ::testing::TestWithParam<TSoundnessCase> {};

TEST_P(Soundness, HoldsAfterEveryPhase) {
  const auto& c = GetParam();
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    test::TWorldFixture f(seed * 7919);
    f.Window.AgentCount = IntToStr(c.Agents);
    f.Window.TenCentersChecked = c.TenCenters;
    f.Window.Threshold = c.Threshold;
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
      for (const char* threshold : {"0", "37.5", "100"}) {
        cases.push_back({agents, ten, threshold});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, Soundness, ::testing::ValuesIn(SoundnessCases()),
                         [](const auto& param_info) {
                           std::string name = "N" + IntToStr(param_info.param.Agents) +
                                              (param_info.param.TenCenters ? "_Ten_" : "_Middle_") +
                                              "T" + param_info.param.Threshold;
                           for (char& ch : name) {
                             ch = (ch == '.') ? '_' : ch;
                           }
                           return name;
                         });

}  // namespace
}  // namespace segregation
