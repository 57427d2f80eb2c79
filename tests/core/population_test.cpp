// Creating and placing the population.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

using test::TRecordingCanvas;

struct TCountCase {
  const char* Text;
  std::size_t Agents;
};

void PrintTo(const TCountCase& c, std::ostream* os) {
  *os << "'" << c.Text << "'";
}

class PopulationSize : public ::testing::TestWithParam<TCountCase> {};

TEST_P(PopulationSize, EveryAgentOnItsOwnCellUnsatisfied) {
  test::TWorldFixture f;
  f.Window.AgentCount = GetParam().Text;
  f.Start();
  const auto& agents = f.World.Agents();
  ASSERT_EQ(agents.size(), GetParam().Agents);
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
  for (const TAgent& agent : agents) {
    EXPECT_FALSE(agent.Satisfied);
    EXPECT_TRUE(agent.Kind == 0 || agent.Kind == 1);
  }
  // Setup draws the grid and the centres, then every agent once, in list order.
  const auto& drawings = f.Window.Surface.Drawings;
  ASSERT_EQ(drawings.size(), 1610u + agents.size());
  for (std::size_t i = 0; i < agents.size(); ++i) {
    const auto& d = drawings[1610 + i];
    EXPECT_EQ(d.Shape, TRecordingCanvas::TShape::Ellipse);
    EXPECT_EQ(d.Left, agents[i].PositionX - 3);
    EXPECT_EQ(d.Top, agents[i].PositionY - 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, PopulationSize,
                         ::testing::Values(TCountCase{"0", 0}, TCountCase{"-5", 0},
                                           TCountCase{"1", 1}, TCountCase{"800", 800},
                                           TCountCase{"1599", 1599}, TCountCase{"1600", 1600},
                                           TCountCase{"$320", 800}, TCountCase{" +800", 800}));

// Agents added to a living population: everyone is placed anew, and the cells the population
// held before are emptied and drawn empty, so no mark outlives its agent. (Marks left behind
// would also make a population that with them exceeds the cells search for a free cell forever.)
// Nor does an agent's kind: the census counts every cell's neighbours as they stand now.
TEST(Population, AddedAgentsLeaveNoStaleMarks) {
  test::TWorldFixture f;
  f.Window.AgentCount = "300";
  f.Start();
  for (int step = 0; step < 5; ++step) {
    f.World.Step();
  }
  std::vector<std::pair<int, int>> held;
  for (const TAgent& agent : f.World.Agents()) {
    held.emplace_back(agent.Column, agent.Row);
  }
  f.Window.Surface.Drawings.clear();
  f.World.CreateAgents(200);
  ASSERT_EQ(f.World.Agents().size(), 500u);
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
  const auto& drawings = f.Window.Surface.Drawings;
  ASSERT_EQ(drawings.size(), held.size() + 500u);
  for (std::size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(drawings[i].Shape, TRecordingCanvas::TShape::Rectangle);
  }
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
