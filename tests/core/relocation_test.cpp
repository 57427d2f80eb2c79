// The relocation phase: unsatisfied agents jump, satisfied ones stay, everyone is counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

// The shortest offset from a to b around a ring of the given size.
int RingOffset(int a, int b, int size) {
  // On 40 columns, 38 and 3 differ by 35, but going over the edge takes 40 - 35 = 5, so the
  // smaller of the two is returned. Without this, a jump across the edge would look longer than
  // the reach of 10.
  int d = std::abs(a - b) % size;
  return std::min(d, size - d);
}

TEST(Relocation, FirstStepFindsEveryAgentUnsatisfiedAndMovesThemToFreeCells) {
  test::TWorldFixture f;
  f.Start();
  // A copy, since the phase moves the agents in the world's own list and a reference would show
  // their new places on both sides of the comparison.
  const std::vector<TAgent> before = f.World.Agents();
  f.World.TrackChanges(true);
  // Cleared after the start, so that the count below holds the moves of this phase alone.
  f.World.ClearChanges();
  f.World.RelocateUnsatisfied();
  EXPECT_EQ(f.World.UnsatisfiedCount(), 800);
  EXPECT_EQ(f.World.SatisfiedCount(), 0);
  EXPECT_TRUE(f.World.Running());
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
  int moved = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const TAgent& a = f.World.Agents()[i];
    EXPECT_LE(RingOffset(a.Column, before[i].Column, 40), 10);
    EXPECT_LE(RingOffset(a.Row, before[i].Row, 40), 10);
    moved += (a.Column != before[i].Column || a.Row != before[i].Row) ? 1 : 0;
  }
  // A jump may fail and leave its agent in place, so the bound stays below 800.
  EXPECT_GT(moved, 700);
  // Each move changes the cell it left and the cell it took.
  int changed = 0;
  // The sum comes out only if a cell left by one jump and taken by a later one is visited twice,
  // once for each change.
  f.World.ForEachChangedCell([&](int, int) { ++changed; });
  EXPECT_EQ(changed, 2 * moved);
}

// A jump clears Occupied in the old cell but not State or AgentIndex, so those two tell who stands
// on a cell only while Occupied is true.
TEST(Relocation, AJumpLeavesItsCellFreeWithTheRecordBehind) {
  test::TWorldFixture f;
  f.StartEmpty();
  f.PutAgent(5, 5, 1);
  f.World.RelocateUnsatisfied();
  const TAgent& a = f.World.Agents()[0];
  // Fatal, because the checks on (5, 5) mean nothing if the agent stayed there.
  ASSERT_TRUE(a.Column != 5 || a.Row != 5);
  EXPECT_TRUE(f.World.Cell(a.Column, a.Row).Occupied);
  EXPECT_EQ(f.World.Cell(a.Column, a.Row).State, 1);
  EXPECT_FALSE(f.World.Cell(5, 5).Occupied);
  EXPECT_EQ(f.World.Cell(5, 5).State, 1);  // the record stays behind
  EXPECT_EQ(f.World.Cell(5, 5).AgentIndex, 0);
}

TEST(Relocation, SatisfiedAgentsStayAndReMarkTheirCells) {
  test::TWorldFixture f;
  f.StartEmpty();
  f.PutAgent(3, 4, 0, true);
  f.PutAgent(30, 31, 1, true);
  {
    // Cell (3, 4) holds agent 0 of kind 0, but its record is made to name agent 1 of kind 1. The
    // block ends the edit before the phase runs.
    auto edit = test::Edit(f.World);
    edit.Cell(3, 4).AgentIndex = 1;  // a stale record is put right
    edit.Cell(3, 4).State = 1;
  }
  f.World.RelocateUnsatisfied();
  EXPECT_EQ(f.World.SatisfiedCount(), 2);
  EXPECT_EQ(f.World.UnsatisfiedCount(), 0);
  EXPECT_EQ(f.World.Agents()[0].Column, 3);
  EXPECT_EQ(f.World.Agents()[1].Row, 31);
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
  EXPECT_FALSE(f.World.Running()) << "no unsatisfied agent stops the run";
}

// Whether every satisfied agent is recorded in its own cell.
::testing::AssertionResult SatisfiedAgentsAreRecorded(const TWorld& world) {
  const auto& agents = world.Agents();
  for (std::size_t i = 0; i < agents.size(); ++i) {
    const TAgent& a = agents[i];
    const TCell& cell = world.Cell(a.Column, a.Row);
    // Unsatisfied agents are passed over. For a satisfied one all three fields must agree, since a
    // freed cell can still carry the right index and kind.
    if (a.Satisfied &&
        (!cell.Occupied || cell.AgentIndex != static_cast<int>(i) || cell.State != a.Kind)) {
      return ::testing::AssertionFailure() << "satisfied agent " << i << " is not recorded";
    }
  }
  return ::testing::AssertionSuccess();
}

// A run under way, with satisfied agents on their cells.
struct TRunUnderWay : test::TWorldFixture {
  // A new run starts with everyone unsatisfied, so it takes some steps before there are satisfied
  // agents to test with. The tests still assert that they found enough of them.
  TRunUnderWay() {
    Start();
    for (int i = 0; i < 5; ++i) {
      World.Step();
    }
  }
};

TEST(Relocation, SatisfiedAgentsMarkTheCellsACentreSetupEmptiedUnderThem) {
  TRunUnderWay f;
  f.World.SetupCenters();
  ASSERT_GT(f.World.SatisfiedCount(), 0);
  // Shows that the centre setup really cost some satisfied agent its record; otherwise the last
  // check would pass without the phase doing anything.
  ASSERT_FALSE(SatisfiedAgentsAreRecorded(f.World));
  f.World.RelocateUnsatisfied();
  EXPECT_TRUE(SatisfiedAgentsAreRecorded(f.World));
}

TEST(Relocation, ASatisfiedAgentMarksItsCellEmptiedFromOutside) {
  TRunUnderWay f;
  const auto& agents = f.World.Agents();
  // This iterator is read again after the phase, which relies on relocation neither adding nor
  // removing agents.
  const auto satisfied =
      std::find_if(agents.begin(), agents.end(), [](const TAgent& a) { return a.Satisfied; });
  ASSERT_NE(satisfied, agents.end());
  test::Edit(f.World).Cell(satisfied->Column, satisfied->Row).Occupied = false;
  f.World.RelocateUnsatisfied();
  EXPECT_TRUE(f.World.Cell(satisfied->Column, satisfied->Row).Occupied);
  EXPECT_TRUE(SatisfiedAgentsAreRecorded(f.World));
}

TEST(Relocation, ASatisfiedAgentMarksItsCellAgainAfterAHandMarkGaveItAway) {
  TRunUnderWay f;
  std::vector<int> satisfied;
  for (std::size_t i = 0; i < f.World.Agents().size(); ++i) {
    if (f.World.Agents()[i].Satisfied) {
      satisfied.push_back(static_cast<int>(i));
    }
  }
  ASSERT_GE(satisfied.size(), 2u);
  const TAgent& loser = f.World.Agents()[static_cast<std::size_t>(satisfied[1])];
  // The loser's cell now names the first satisfied agent, which stands elsewhere. The phase must
  // write the loser's index back, even though the cell is occupied and not empty as in the test
  // before.
  test::Edit(f.World).Mark(loser.Column, loser.Row, satisfied[0]);
  f.World.RelocateUnsatisfied();
  EXPECT_EQ(f.World.Cell(loser.Column, loser.Row).AgentIndex, satisfied[1]);
}

// One of each kind of outcome: a single unsatisfied agent is enough for Running to stay true,
// whether or not its jump finds a cell.
TEST(Relocation, OneUnsatisfiedAgentKeepsTheRunGoing) {
  test::TWorldFixture f;
  f.StartEmpty();
  f.PutAgent(3, 4, 0, true);
  f.PutAgent(20, 20, 1, false);
  f.World.RelocateUnsatisfied();
  EXPECT_EQ(f.World.SatisfiedCount(), 1);
  EXPECT_EQ(f.World.UnsatisfiedCount(), 1);
  EXPECT_TRUE(f.World.Running());
}

TEST(Relocation, OnAFullGridNobodyMovesButAllAreUnsatisfied) {
  test::TWorldFixture f;
  // 1600 agents fill all 40 x 40 cells, so every jump fails. An agent that cannot move still
  // counts as unsatisfied. The number must be set before Start, which places the agents.
  f.Settings.Agents = 1600;
  f.Start();
  const std::vector<TAgent> before = f.World.Agents();
  f.World.RelocateUnsatisfied();
  EXPECT_EQ(f.World.UnsatisfiedCount(), 1600);
  for (std::size_t i = 0; i < before.size(); ++i) {
    ASSERT_EQ(f.World.Agents()[i].Column, before[i].Column);
    ASSERT_EQ(f.World.Agents()[i].Row, before[i].Row);
  }
  EXPECT_TRUE(test::OccupancyIsSound(f.World));
}

// With nobody to count, the unsatisfied total is 0, which ends the run just as a fully satisfied
// population does.
TEST(Relocation, EmptyPopulationStopsTheRun) {
  test::TWorldFixture f;
  f.StartEmpty();
  f.World.RelocateUnsatisfied();
  EXPECT_EQ(f.World.SatisfiedCount(), 0);
  EXPECT_EQ(f.World.UnsatisfiedCount(), 0);
  EXPECT_FALSE(f.World.Running());
}

}  // namespace
}  // namespace segregation
