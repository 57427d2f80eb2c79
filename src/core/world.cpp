#include "world.h"

#include <cmath>
#include <limits>

#include "number_text.h"

namespace segregation {
namespace {

// Nearest integer, halves to the even neighbour.
int RoundToInt(double value) {
  return static_cast<int>(std::nearbyint(value));
}

}  // namespace

TWorld::TWorld(TWorldWindow& window, int gridColumns, int gridRows, TRandomSource random)
    : window_(window), gridColumns_(gridColumns), gridRows_(gridRows), random_(random) {
  // One wrap correction per axis must bring any jump back onto the grid, and neighbour lists
  // hold 16-bit cell indices.
  if (gridColumns < MaxStep || gridRows < MaxStep ||
      gridColumns * gridRows > std::numeric_limits<std::uint16_t>::max() + 1) {
    throw std::invalid_argument("grid of " + IntToStr(gridColumns) + " x " + IntToStr(gridRows) +
                                " cells is not supported");
  }
  cells_.resize(static_cast<std::size_t>(CellCount()));
  neighbours_.resize(cells_.size());
  for (int row = 0; row < gridRows_; ++row) {
    for (int column = 0; column < gridColumns_; ++column) {
      auto& neighbours = neighbours_[CellIndex(column, row)];
      std::size_t k = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) {
            continue;
          }
          int c = column + dx;
          int r = row + dy;
          WrapPosition(c, r);
          neighbours[k++] = static_cast<std::uint16_t>(CellIndex(c, r));
        }
      }
    }
  }
  agents_.reserve(cells_.size());
}

int TWorld::GridExtent(int panelPixels) {
  return RoundToInt(static_cast<double>(panelPixels) / CellPitch);
}

// --- Setup -----------------------------------------------------------------------------------

void TWorld::CreateCells() {
  for (int row = 0; row < gridRows_; ++row) {
    for (int column = 0; column < gridColumns_; ++column) {
      Cell(column, row) =
          TCell(CellPitch * column + CellHalfEdge, CellPitch * row + CellHalfEdge, CellHalfEdge);
    }
  }
  SetupCenters();
}

void TWorld::SetupCenters() {
  random_.Reseed();
  if (window_.TenCenters()) {
    LayOutTenCenters();
  } else {
    LayOutMiddleCenter();
  }
}

void TWorld::LayOutTenCenters() {
  std::array<int, CenterCount> centerColumn{};
  std::array<int, CenterCount> centerRow{};
  for (int k = 0; k < CenterCount; ++k) {
    centerColumn[k] = static_cast<int>(random_.Below(static_cast<std::uint32_t>(gridColumns_)));
    centerRow[k] = static_cast<int>(random_.Below(static_cast<std::uint32_t>(gridRows_)));
  }
  TCanvas& canvas = window_.Canvas();
  for (int row = 0; row < gridRows_; ++row) {
    for (int column = 0; column < gridColumns_; ++column) {
      TCell& cell = Cell(column, row);
      cell.Occupied = false;
      cell.Shade = 180;
      cell.IsCenter = false;
      cell.CenterDistance = NoCenterYet;
      for (int k = 0; k < CenterCount; ++k) {
        const int distance = CellDistance(column, row, centerColumn[k], centerRow[k]);
        if (distance < cell.CenterDistance) {
          cell.CenterDistance = distance;
        }
      }
      cell.Draw(canvas);
    }
  }
  for (int k = 0; k < CenterCount; ++k) {
    TCell& center = Cell(centerColumn[k], centerRow[k]);
    center.IsCenter = true;
    center.Draw(canvas);
  }
}

void TWorld::LayOutMiddleCenter() {
  TCell& center = Cell(RoundToInt(gridColumns_ / 2.0), RoundToInt(gridRows_ / 2.0));
  TCanvas& canvas = window_.Canvas();
  for (int row = 0; row < gridRows_; ++row) {
    for (int column = 0; column < gridColumns_; ++column) {
      TCell& cell = Cell(column, row);
      cell.Occupied = false;
      cell.Shade = 180;
      cell.IsCenter = false;
      cell.CenterDistance =
          CellDistance(cell.PositionX, cell.PositionY, center.PositionX, center.PositionY);
      cell.Draw(canvas);
    }
  }
  center.IsCenter = true;
  center.Draw(canvas);
}

int TWorld::ReadAgentCount() const {
  const std::string text = window_.AgentCountText();
  const int count = StrToInt(text);
  if (count > CellCount()) {
    throw TPopulationError("'" + text + "' agents do not fit on the " + IntToStr(CellCount()) +
                           " cells");
  }
  return count;
}

void TWorld::CreateAgents(int count) {
  if (count > 0) {
    agents_.resize(agents_.size() + static_cast<std::size_t>(count));
  }
  PlaceAgents();
}

void TWorld::PlaceAgents() {
  random_.Reseed();
  TCanvas& canvas = window_.Canvas();
  const auto columns = static_cast<std::uint32_t>(gridColumns_);
  const auto rows = static_cast<std::uint32_t>(gridRows_);
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    TAgent& agent = agents_[i];
    do {
      agent.Column = static_cast<int>(random_.Below(columns));
      agent.Row = static_cast<int>(random_.Below(rows));
    } while (CellOf(agent).Occupied);
    agent.PositionX = CellPitch * agent.Column + CellHalfEdge;
    agent.PositionY = CellPitch * agent.Row + CellHalfEdge;
    agent.Size = AgentRadius;
    agent.Kind = static_cast<int>(random_.Below(2));
    agent.Satisfied = false;
    Mark(CellOf(agent), static_cast<int>(i));
    agent.Draw(canvas);
  }
}

// --- Run control -----------------------------------------------------------------------------

void TWorld::Step() {
  RelocateUnsatisfied();
  UpdateSatisfaction();
  DriftTowardCenters();
  ++stepCount_;
  window_.ShowStepCount(IntToStr(stepCount_));
}

int TWorld::NewRun() {
  const int count = ReadAgentCount();
  stepCount_ = 0;
  agents_.clear();
  SetupCenters();
  CreateAgents(count);
  window_.SetTimerEnabled(true);
  return count;
}

void TWorld::PauseOrResume() {
  window_.SetTimerEnabled(!window_.TimerEnabled());
}

// --- The phases of a step --------------------------------------------------------------------

void TWorld::Mark(TCell& cell, int index) {
  cell.AgentIndex = index;
  cell.State = agents_[static_cast<std::size_t>(index)].Kind;
  cell.Occupied = true;
}

void TWorld::MoveAgent(int index, int column, int row) {
  TAgent& agent = agents_[static_cast<std::size_t>(index)];
  TCell& vacated = CellOf(agent);
  vacated.Occupied = false;
  vacated.Draw(window_.Canvas());
  agent.Column = column;
  agent.Row = row;
  agent.PositionX = CellPitch * column + CellHalfEdge;
  agent.PositionY = CellPitch * row + CellHalfEdge;
  Mark(Cell(column, row), index);
}

TCell& TWorld::Candidate(TAgent& agent, int& column, int& row) {
  agent.ChangeHeading(random_, MaxStep);
  column = agent.Column + agent.StepX;
  row = agent.Row + agent.StepY;
  WrapPosition(column, row);
  return Cell(column, row);
}

void TWorld::RelocateUnsatisfied() {
  satisfiedCount_ = 0;
  unsatisfiedCount_ = 0;
  TCanvas& canvas = window_.Canvas();
  const int population = static_cast<int>(agents_.size());
  for (int i = 0; i < population; ++i) {
    TAgent& agent = agents_[static_cast<std::size_t>(i)];
    if (agent.Satisfied) {
      Mark(CellOf(agent), i);
      ++satisfiedCount_;
    } else {
      ++unsatisfiedCount_;
      for (int attempt = 0; attempt < JumpTries; ++attempt) {
        int column = 0;
        int row = 0;
        if (!Candidate(agent, column, row).Occupied) {
          MoveAgent(i, column, row);
          break;
        }
      }
    }
    agent.Draw(canvas);
  }
  if (unsatisfiedCount_ == 0) {
    window_.SetTimerEnabled(false);
  }
}

void TWorld::CountNeighbours(int column, int row) {
  const std::size_t home = CellIndex(column, row);
  TCell& cell = cells_[home];
  int same = 0;
  int other = 0;
  for (const std::uint16_t n : neighbours_[home]) {
    const TCell& neighbour = cells_[n];
    if (neighbour.Occupied) {
      if (neighbour.State == cell.State) {
        ++same;
      } else {
        ++other;
      }
    }
  }
  cell.SameCount = same;
  cell.OtherCount = other;
}

void TWorld::UpdateSatisfaction() {
  const double threshold = StrToFloat(window_.ThresholdText(), window_.DecimalSeparator());
  for (int row = 0; row < gridRows_; ++row) {
    for (int column = 0; column < gridColumns_; ++column) {
      TCell& cell = Cell(column, row);
      if (!cell.Occupied) {
        continue;
      }
      CountNeighbours(column, row);
      const int neighbours = cell.SameCount + cell.OtherCount;
      const double likeShare =
          neighbours > 0 ? static_cast<double>(cell.SameCount) / neighbours * 100.0 : 0.0;
      agents_[static_cast<std::size_t>(cell.AgentIndex)].Satisfied = likeShare > threshold;
    }
  }
}

void TWorld::DriftTowardCenters() {
  TCanvas& canvas = window_.Canvas();
  const int population = static_cast<int>(agents_.size());
  for (int i = 0; i < population; ++i) {
    TAgent& agent = agents_[static_cast<std::size_t>(i)];
    if (!agent.Satisfied) {
      continue;
    }
    const int distance = CellOf(agent).CenterDistance;
    for (int attempt = 0; attempt < DriftTries; ++attempt) {
      int column = 0;
      int row = 0;
      const TCell& candidate = Candidate(agent, column, row);
      if (candidate.CenterDistance < distance && !candidate.Occupied) {
        MoveAgent(i, column, row);
        agent.Draw(canvas);
        break;
      }
    }
  }
}

// --- Geometry --------------------------------------------------------------------------------

void TWorld::WrapPosition(int& column, int& row) const {
  if (column < 0) {
    column += gridColumns_;
  } else if (column > gridColumns_ - 1) {
    column -= gridColumns_;
  }
  if (row < 0) {
    row += gridRows_;
  } else if (row > gridRows_ - 1) {
    row -= gridRows_;
  }
}

int TWorld::CellDistance(int x1, int y1, int x2, int y2) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  return RoundToInt(std::sqrt(dx * dx + dy * dy));
}

}  // namespace segregation
