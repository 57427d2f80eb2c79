// Creating and placing the population.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

class PopulationSize : public ::testing::TestWithParam<int> {};

TEST_P(PopulationSize, EveryAgentOnItsOwnCellUnsatisfied) {
  test::TWorldFixture f;
  f.Settings.Agents = GetParam();
  f.Start();
  const auto& agents = f.World.Agents();
  ASSERT_EQ(agents.size(), static_cast<std::size_t>(GetParam()));
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
  for (const TAgent& agent : agents) {
    EXPECT_FALSE(agent.Satisfied);
    EXPECT_TRUE(agent.Kind == 0 || agent.Kind == 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, PopulationSize, ::testing::Values(0, 1, 800, 1599, 1600));

// Agents added to a living population: everyone is placed anew, and the cells the population
// held before are emptied, so no mark outlives its agent. (Marks left behind
// would also make a population that with them exceeds the cells search for a free cell forever.)
// Nor does an agent's kind: the census counts every cell's neighbours as they stand now.
TEST(Population, AddedAgentsLeaveNoStaleMarks) {
  test::TWorldFixture f;
  f.Settings.Agents = 300;
  f.Start();
  for (int step = 0; step < 5; ++step) {
    f.World.Step();
  }
  std::vector<std::pair<int, int>> held;
  for (const TAgent& agent : f.World.Agents()) {
    held.emplace_back(agent.Column, agent.Row);
  }
  test::Edit(f.World).Agents().resize(500);
  f.World.PlaceAgents();
  ASSERT_EQ(f.World.Agents().size(), 500u);
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
  f.World.UpdateSatisfaction();
  for (const TAgent& agent : f.World.Agents()) {
    const TCell& cell = f.World.Cell(agent.Column, agent.Row);
    const int same = cell.SameCount;
    const int other = cell.OtherCount;
    f.World.CountNeighbours(agent.Column, agent.Row);  // one by one
    ASSERT_EQ(same, cell.SameCount) << "(" << agent.Column << ", " << agent.Row << ")";
    ASSERT_EQ(other, cell.OtherCount) << "(" << agent.Column << ", " << agent.Row << ")";
  }
}

// A population placed anew on a world whose agents are mostly satisfied: every agent starts
// unsatisfied again, the next relocation finds them all unsatisfied, and a census judges every
// agent by its new neighbours.
TEST(Population, PlacedAnewEveryAgentIsUnsatisfiedAgain) {
  test::TWorldFixture f;
  f.Settings.ThresholdEighths = 2;
  f.Start();
  for (int step = 0; step < 30; ++step) {
    f.World.Step();
  }
  ASSERT_GT(f.World.SatisfiedCount(), 600) << "a world whose agents are mostly satisfied";
  f.World.PlaceAgents();
  for (const TAgent& agent : f.World.Agents()) {
    ASSERT_FALSE(agent.Satisfied);
  }
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
  const TStepRecord record = f.World.Step();
  EXPECT_EQ(record.Satisfied, 0);
  EXPECT_EQ(record.Unsatisfied, 800);
  f.World.UpdateSatisfaction();
  for (const TAgent& agent : f.World.Agents()) {
    const TCell& cell = f.World.Cell(agent.Column, agent.Row);
    ASSERT_EQ(agent.Satisfied, TSatisfaction::Satisfied(cell.SameCount, cell.OtherCount, 25.0));
  }
}

TEST(Population, KindsAreFairDraws) {
  int kindOne = 0;
  int total = 0;
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    test::TWorldFixture f(seed);
    f.Start();
    for (const TAgent& agent : f.World.Agents()) {
      kindOne += agent.Kind;
      ++total;
    }
  }
  ASSERT_EQ(total, 8000);
  // Binomial(8000, 1/2): standard deviation about 45.
  EXPECT_GT(kindOne, 4000 - 200);
  EXPECT_LT(kindOne, 4000 + 200);
}

}  // namespace
}  // namespace segregation
