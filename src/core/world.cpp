#include "world.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

namespace segregation {

TWorld::TWorld(int gridColumns, int gridRows, TRandomSource random)
    : grid_(gridColumns, gridRows, MaxStep), centers_(gridColumns, gridRows), random_(random) {
  // A step allocates nothing: room for a population that fills the grid is made here.
  agents_.reserve(static_cast<std::size_t>(CellCount()));
}

// --- Runs ------------------------------------------------------------------------------------

void TWorld::NewRun(const TRunSettings& settings) {
  CheckSettings(settings, CellCount());
  settings_ = settings;
  thresholdEighths_ = settings.ThresholdEighths;
  if (settings.Seed) {
    random_.SetNextRunSeed(*settings.Seed);
  }
  stepCount_ = 0;
  satisfiedCount_ = 0;
  unsatisfiedCount_ = 0;
  agents_.clear();
  SetupCenters();  // which empties every cell
  settings_.Seed = random_.RunSeed();
  agents_.resize(static_cast<std::size_t>(settings.Agents));
  PlaceAgentsOnEmptyGrid();
  running_ = true;
  stoppedByItself_ = false;
}

TStepRecord TWorld::Step() {
  RelocateUnsatisfied();
  UpdateSatisfaction();
  DriftTowardCenters();
  ++stepCount_;
  return Record();
}

TStepRecord TWorld::Record() const {
  return {stepCount_,  satisfiedCount_,      unsatisfiedCount_,
          LikeShare(), MeanCenterDistance(), judgedEighths_};
}

void TWorld::PauseOrResume() {
  running_ = !running_;
  stoppedByItself_ = false;
}

void TWorld::SetThresholdEighths(int eighths) {
  CheckThreshold(eighths);
  thresholdEighths_ = eighths;
}

// --- Setup -----------------------------------------------------------------------------------

void TWorld::SetupCenters() {
  random_.StartRun();
  census_ = {};
  agentsRecorded_ = false;  // the population stays on cells emptied below
  grid_.LayOutCenters(
      [this](TTorus& cells) { centers_.LayOut(cells, settings_.TenCenters, random_); });
}

void TWorld::PlaceAgents() {
  // The population is placed anew: the cells it held are emptied first (after a centre setup
  // there are none), so that no mark outlives its agent.
  for (int row = 0; row < GridRows(); ++row) {
    for (int column = 0; column < GridColumns(); ++column) {
      grid_.Vacate(column, row);
    }
  }
  PlaceAgentsOnEmptyGrid();
}

void TWorld::PlaceAgentsOnEmptyGrid() {
  random_.Reseed();
  const auto columns = static_cast<std::uint32_t>(GridColumns());
  const auto rows = static_cast<std::uint32_t>(GridRows());
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    TAgent& agent = agents_[i];
    do {
      agent.Column = static_cast<int>(random_.Below(columns));
      agent.Row = static_cast<int>(random_.Below(rows));
    } while (!grid_.IsFree(agent.Column, agent.Row));
    agent.Kind = static_cast<int>(random_.Below(2));
    agent.Satisfied = false;
    grid_.Record(agent.Column, agent.Row, static_cast<int>(i), agent.Kind);
  }
  agentsRecorded_ = true;
}

// --- The phases of a step --------------------------------------------------------------------

void TWorld::RelocateUnsatisfied() {
  assert(grid_.IndexIsCurrent());
  grid_.Searching([this](auto& search) { Relocate(search); });
}

void TWorld::UpdateSatisfaction() {
  judgedEighths_ = thresholdEighths_;
  satisfied_.SetThreshold(TRunSettings::ThresholdPercentOf(judgedEighths_));
  census_ = grid_.Census(satisfied_, [this](const TCell& cell) {
    agents_[static_cast<std::size_t>(cell.AgentIndex)].Satisfied =
        satisfied_(cell.SameCount, cell.OtherCount);
  });
  assert(TPlainRules(grid_).CensusHolds(agents_, satisfied_, census_));
}

void TWorld::CountNeighbours(int column, int row) {
  grid_.CountNeighbours(column, row);
}

void TWorld::DriftTowardCenters() {
  grid_.Searching([this](auto& search) { Drift(search); });
}

// Inlined: where the compiler made a call of it, the drift phase's copy of the random source went
// to memory, for 1.4 % more instructions a step.
template <typename TVisit>
[[gnu::always_inline]] inline void TWorld::ForEachAgent(bool satisfied, TVisit visit) {
  const std::size_t population = agents_.size();
  for (std::size_t first = 0; first < population; first += 64) {
    const std::size_t count = std::min<std::size_t>(64, population - first);
    const TAgent* const agents = &agents_[first];
    std::uint64_t flags = 0;  // bit k: agent first + k is satisfied
    std::size_t k = 0;
    // Eight at a time, so that each flag's shift is a constant: a tenth of a settled step fewer
    // instructions than one flag at a time.
    for (; k + 8 <= count; k += 8) {
      std::uint64_t eight = 0;
      for (std::size_t j = 0; j < 8; ++j) {
        eight |= std::uint64_t{agents[k + j].Satisfied} << j;
      }
      flags |= eight << k;
    }
    for (; k < count; ++k) {
      flags |= std::uint64_t{agents[k].Satisfied} << k;
    }
    const std::uint64_t all = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    for (std::uint64_t chosen = satisfied ? flags : ~flags & all; chosen != 0;
         chosen &= chosen - 1) {
      visit(static_cast<int>(first) + std::countr_zero(chosen));
    }
  }
}

template <typename TSearch>
void TWorld::Relocate(TSearch& search) {
  // While every agent is recorded in its own cell, as placements and moves leave them, no
  // satisfied agent's cell needs marking again, and only the unsatisfied agents are visited.
  const int population = static_cast<int>(agents_.size());
  int unsatisfied = 0;
  if (agentsRecorded_) {
    // The visits are inlined (the attribute in the form both compilers take on a lambda): clang
    // made each a call, with what it shares with the loop in memory.
    ForEachAgent(false, [&](int i) __attribute__((always_inline)) {
      ++unsatisfied;
      RelocateAgent(search, i);
    });
  } else {
    for (int i = 0; i < population; ++i) {
      const TAgent& agent = agents_[static_cast<std::size_t>(i)];
      if (agent.Satisfied) {
        if (!grid_.Records(agent.Column, agent.Row, i, agent.Kind)) {
          grid_.Record(agent.Column, agent.Row, i, agent.Kind);
        }
      } else {
        ++unsatisfied;
        RelocateAgent(search, i);
      }
    }
  }
  satisfiedCount_ = population - unsatisfied;
  unsatisfiedCount_ = unsatisfied;
  if (unsatisfiedCount_ == 0) {
    running_ = false;
    stoppedByItself_ = true;
  }
}

// The search of an unsatisfied agent for a free cell, and its jump there. The first try is made
// before the free cells within reach are sought: on a grid with room it mostly lands on one, and
// the search ends there, as it would have after the search. When it does not, the search goes on
// from the second try; when no cell within reach is free, the step drawn for the first try is
// the last one. Inlined into both loops that call it, as JumpToTarget is into its callers: as
// calls, they cost about 3 % more instructions on steps where every agent keeps jumping.
template <typename TSearch>
[[gnu::always_inline]] inline void TWorld::RelocateAgent(TSearch& search, int index) {
  TAgent& agent = agents_[static_cast<std::size_t>(index)];
  const auto drawn = TAgent::DrawHeading(random_, MaxStep);
  agent.SetHeading(drawn, MaxStep);
  int column = 0;
  int row = 0;
  bool found = search.IsFreeStep(agent.Column, agent.Row, drawn[0], drawn[1]);
  if (found) {
    column = grid_.WrapColumn(agent.Column + agent.StepX);
    row = grid_.WrapRow(agent.Row + agent.StepY);
  } else {
    const auto freeCells = search.FindFree(agent.Column, agent.Row);
    found = freeCells.Any && JumpToTarget(agent, JumpTries - 1, freeCells, random_, column, row);
  }
  if (found) {
    MoveAgent(index, column, row);
  }
}

// Each drawn step is tested as it is drawn, and only the last one is given to the agent and
// turned into a cell.
template <typename TTargets>
[[gnu::always_inline]] inline bool TWorld::JumpToTarget(TAgent& agent, int tries,
                                                        const TTargets& targets,
                                                        TRandomSource& random, int& column,
                                                        int& row) {
  assert(tries > 0);
  std::array<std::uint32_t, 2> drawn{};
  bool found = false;
  if (!targets.Any) {
    drawn = TAgent::DrawHeading(random, MaxStep);
  } else {
    // A copy the compiler can keep in registers while the source draws.
    const TTargets within = targets;
    drawn = TAgent::DrawHeadingUntil(random, MaxStep, tries, [&](std::uint32_t x, std::uint32_t y) {
      found = within.HoldsStep(x, y);
      return found;
    });
  }
  agent.SetHeading(drawn, MaxStep);
  if (found) {
    column = grid_.WrapColumn(agent.Column + agent.StepX);
    row = grid_.WrapRow(agent.Row + agent.StepY);
  }
  return found;
}

// Inlined into the phases that move agents, as the grid's move is: as a call it costs 2 to 3 %
// more instructions a step.
[[gnu::always_inline]] inline void TWorld::MoveAgent(int index, int column, int row) {
  TAgent& agent = agents_[static_cast<std::size_t>(index)];
  grid_.Move(agent.Column, agent.Row, column, row, index, agent.Kind);
  agent.Column = column;
  agent.Row = row;
}

template <typename TSearch>
void TWorld::Drift(TSearch& search) {
  // The phase draws from a copy of the random source that nothing else can reach, which the
  // compiler treats more freely (timed 1.5 % faster than the world's own source); the copy goes
  // back when the phase ends.
  TRandomSource random = random_;
  ForEachAgent(true, [&](int i) __attribute__((always_inline)) {
    TAgent& agent = agents_[static_cast<std::size_t>(i)];
    const auto nearerCells = search.FindFreeNearer(agent.Column, agent.Row);
    int column = 0;
    int row = 0;
    if (JumpToTarget(agent, DriftTries, nearerCells, random, column, row)) {
      MoveAgent(i, column, row);
    }
  });
  random_ = random;
}

// --- Changes from outside --------------------------------------------------------------------

void TWorld::TakeInEdits() {
  grid_.TakeInEdits(agents_);
  agentsRecorded_ = false;
}

}  // namespace segregation
