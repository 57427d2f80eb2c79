#include "grid_survey.h"

#include <algorithm>
#include <cassert>

namespace segregation {

TGridSurvey::TGridSurvey(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      words_(static_cast<std::size_t>(rows + ReachRows - 1)),
      occupied_(words_, 0),
      everyCell_(words_, ~std::uint64_t{0}),
      kindOne_(words_, 0),
      cellBits_(static_cast<std::size_t>(columns)),
      columnReach_(static_cast<std::size_t>(columns)),
      reachBits_(static_cast<std::size_t>(columns + 2 * Reach)),
      distances_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0),
      cellLevels_(distances_.size(), 0),
      cellPlanes_(distances_.size(), 0),
      nothingFreeWithinReach_(static_cast<std::size_t>(rows), 0),
      nothingNearerWithinReach_(static_cast<std::size_t>(rows), 0),
      allColumns_((std::uint64_t{1} << columns) - 1),
      blockColumns_(static_cast<std::size_t>(columns)),
      censusDue_(static_cast<std::size_t>(rows + 2), allColumns_),
      repeatWords_(static_cast<std::size_t>(rows)),
      rowSums_(static_cast<std::size_t>(rows)),
      counted_(static_cast<std::size_t>(rows), 0) {
  const auto columnBit = [](int column) { return std::uint64_t{1} << (column + 1); };
  for (int column = 0; column < columns_; ++column) {
    std::uint64_t bits = columnBit(column);
    if (column == 0) {
      bits |= std::uint64_t{1} << (columns_ + 1);
    }
    if (column == columns_ - 1) {
      bits |= 1;
    }
    cellBits_[static_cast<std::size_t>(column)] = bits;
    std::uint64_t reach = 0;
    for (int step = -Reach; step <= Reach; ++step) {
      reach |= columnBit((column + step + columns_) % columns_);
    }
    columnReach_[static_cast<std::size_t>(column)] = reach;
    std::uint64_t block = 0;
    for (int step = -1; step <= 1; ++step) {
      block |= std::uint64_t{1} << ((column + step + columns_) % columns_);
    }
    blockColumns_[static_cast<std::size_t>(column)] = block;
  }
  for (std::size_t i = 0; i < reachBits_.size(); ++i) {
    const int column = ((static_cast<int>(i) - Reach) % columns_ + columns_) % columns_;
    reachBits_[i] = static_cast<std::uint8_t>(column + 1);
  }
  for (int row = 0; row < rows_; ++row) {
    auto& repeats = repeatWords_[static_cast<std::size_t>(row)];
    repeats.fill(static_cast<std::uint32_t>(Word(row)));
    std::size_t next = 0;
    ForEachWord(row, [&](std::size_t word) {
      if (word != Word(row)) {
        repeats[next++] = static_cast<std::uint32_t>(word);
      }
    });
  }
  BuildDistanceLevels();
}

void TGridSurvey::Take(const std::vector<TCell>& cells) {
  bool otherStates = false;
  std::uint64_t freed = 0;
  std::size_t i = 0;
  for (int row = 0; row < rows_; ++row) {
    std::uint64_t occupied = 0;
    std::uint64_t kindOne = 0;
    for (int column = 0; column < columns_; ++column, ++i) {
      const TCell& cell = cells[i];
      // Without branches: occupancy and kinds follow no pattern a branch could predict.
      occupied |= std::uint64_t{cell.Occupied} << (column + 1);
      kindOne |= static_cast<std::uint64_t>(cell.Occupied & (cell.State == 1)) << (column + 1);
      otherStates |= cell.Occupied & (static_cast<std::uint32_t>(cell.State) > 1);
    }
    // The first and the last column repeated beyond the other edge.
    occupied |= ((occupied >> columns_) & 1) | ((occupied & 2) << columns_);
    kindOne |= ((kindOne >> columns_) & 1) | ((kindOne & 2) << columns_);
    ForEachWord(row, [&](std::size_t word) {
      freed |= occupied_[word] & ~occupied;
      occupied_[word] = occupied;
      kindOne_[word] = kindOne;
    });
  }
  otherStates_ = otherStates;
  ForgetCensus();
  if (TakeDistances(cells) || freed != 0) {
    ForgetWhatSearchesLearnt();  // changed from outside
  }
}

void TGridSurvey::TakeEmpty(const std::vector<TCell>& cells) {
  assert(std::none_of(cells.begin(), cells.end(), [](const TCell& cell) { return cell.Occupied; }));
  std::uint64_t freed = 0;
  for (std::size_t word = 0; word < words_; ++word) {
    freed |= occupied_[word];
    occupied_[word] = 0;
    kindOne_[word] = 0;
  }
  otherStates_ = false;
  ForgetCensus();
  if (TakeDistances(cells) || freed != 0) {
    ForgetWhatSearchesLearnt();
  }
}

bool TGridSurvey::TakeDistances(const std::vector<TCell>& cells) {
  bool changed = false;
  for (std::size_t cell = 0; cell < distances_.size(); ++cell) {
    changed |= cells[cell].CenterDistance != distances_[cell];
    distances_[cell] = cells[cell].CenterDistance;
  }
  if (changed) {
    BuildDistanceLevels();
  }
  return changed;
}

void TGridSurvey::ForgetWhatSearchesLearnt() {
  std::fill(nothingFreeWithinReach_.begin(), nothingFreeWithinReach_.end(), 0);
  rememberedNothingFree_ = false;
  std::fill(nothingNearerWithinReach_.begin(), nothingNearerWithinReach_.end(), 0);
  rememberedNothingNearer_ = false;
  rememberedNearerBound_ = 0;
}

namespace {

// The bits set in a word, without the library call std::popcount makes where the processor's
// own count is not among the baseline instructions: each pair, nibble and byte sums its halves.
int CountBits(std::uint64_t word) {
  word -= (word >> 1) & 0x5555555555555555;
  word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int>((word * 0x0101010101010101) >> 56);
}

}  // namespace

void TGridSurvey::WeighMemory() {
  std::uint64_t free = 0;
  int remembered = 0;
  // While neither flag is up both memories are empty: only this weighing and
  // ForgetWhatSearchesLearnt() take a flag down, once its memory holds nothing.
  if (rememberedNothingFree_ || rememberedNothingNearer_) {
    for (std::size_t row = 0; row < nothingFreeWithinReach_.size(); ++row) {
      free |= nothingFreeWithinReach_[row];
      remembered += CountBits(nothingNearerWithinReach_[row]);
    }
  }
  // A remembered cell spares a scan of the rows within reach each time its agent looks again;
  // forgetting around a freed cell costs up to two such scans, and many a remembered cell is
  // forgotten before it is looked up: timed on runs that settle and runs that never do,
  // remembering pays once what the next step can look up (what is remembered now or, when
  // nothing was, what the scans found nothing from) outnumbers the freed cells four to one.
  rememberNothingNearer_ = std::max(remembered, foundNothingNearer_) > 4 * freed_;
  foundNothingNearer_ = 0;
  freed_ = 0;
  if (!rememberNothingNearer_ && remembered != 0) {
    std::fill(nothingNearerWithinReach_.begin(), nothingNearerWithinReach_.end(), 0);
    remembered = 0;
  }
  rememberedNothingFree_ = free != 0;
  rememberedNothingNearer_ = remembered != 0;
  if (!rememberedNothingNearer_) {
    rememberedNearerBound_ = 0;
  }
}

bool TGridSurvey::Holds(const std::vector<TCell>& cells) const {
  std::size_t i = 0;
  for (int row = 0; row < rows_; ++row) {
    std::uint64_t occupied = 0;
    std::uint64_t kindOne = 0;
    for (int column = 0; column < columns_; ++column, ++i) {
      const TCell& cell = cells[i];
      if (cell.Occupied) {
        occupied |= cellBits_[static_cast<std::size_t>(column)];
        if (cell.State == 1) {
          kindOne |= cellBits_[static_cast<std::size_t>(column)];
        }
        if (cell.State != 0 && cell.State != 1 && !otherStates_) {
          return false;
        }
      }
      if (cell.CenterDistance != distances_[i]) {
        return false;
      }
    }
    bool same = true;
    ForEachWord(row, [&](std::size_t word) {
      same = same && occupied_[word] == occupied && (kindOne_[word] & occupied) == kindOne;
    });
    if (!same) {
      return false;
    }
  }
  return true;
}

void TGridSurvey::BuildDistanceLevels() {
  // A plain loop rather than minmax_element: with no positions to keep, it runs several
  // distances at a time.
  std::int32_t nearest = distances_[0];
  std::int32_t farthest = distances_[0];
  for (const std::int32_t distance : distances_) {
    nearest = std::min(nearest, distance);
    farthest = std::max(farthest, distance);
  }
  if (std::int64_t{farthest} - nearest + 2 > MaxDistanceLevels) {
    levels_ = 0;
    nearer_.clear();
    return;
  }
  // Only the distances that occur make levels: the rank of each among them, counted in a buffer
  // kept from one setup to the next.
  std::vector<std::uint16_t>& ranks = distanceRanks_;
  ranks.assign(static_cast<std::size_t>(farthest - nearest + 1), 0);
  for (const std::int32_t distance : distances_) {
    ranks[static_cast<std::size_t>(distance - nearest)] = 1;
  }
  std::uint16_t distinct = 0;
  for (std::uint16_t& rank : ranks) {
    const std::uint16_t occurs = rank;
    rank = distinct;
    distinct = static_cast<std::uint16_t>(distinct + occurs);
  }
  for (std::size_t cell = 0; cell < distances_.size(); ++cell) {
    cellLevels_[cell] = ranks[static_cast<std::size_t>(distances_[cell] - nearest)];
    cellPlanes_[cell] = static_cast<std::uint32_t>(std::size_t{cellLevels_[cell]} * words_);
  }
  levels_ = std::int64_t{distinct} + 1;
  nearer_.assign(static_cast<std::size_t>(levels_) * words_, 0);
  // Row by row: each cell of the row first joins the level just above its own, in the first word
  // holding the row; then every level of that word takes in the one below it, and the row's other
  // words are copies.
  const auto levels = static_cast<std::size_t>(levels_);
  std::size_t i = 0;
  for (int row = 0; row < rows_; ++row) {
    const std::size_t first = FirstWord(row);
    std::uint64_t* const rowLevels = &nearer_[first];  // level k in rowLevels[k * words_]
    for (int column = 0; column < columns_; ++column, ++i) {
      const auto level = std::size_t{cellLevels_[i]} + 1;
      rowLevels[level * words_] |= std::uint64_t{1} << (column + 1);
    }
    for (std::size_t k = 1; k < levels; ++k) {
      rowLevels[k * words_] |= rowLevels[(k - 1) * words_];
    }
    ForEachWord(row, [&](std::size_t word) {
      if (word != first) {
        for (std::size_t k = 0; k < levels; ++k) {
          nearer_[k * words_ + word] = rowLevels[k * words_];
        }
      }
    });
  }
}

namespace {

// words[j] &= ~reach for the `count` words.
void ClearColumns(std::uint64_t* __restrict words, int count, std::uint64_t reach) {
  for (int j = 0; j < count; ++j) {
    words[j] &= ~reach;
  }
}

// The same, except for the bits `kept` holds, word by word.
void ClearColumnsExcept(std::uint64_t* __restrict words, const std::uint64_t* __restrict kept,
                        int count, std::uint64_t reach) {
  for (int j = 0; j < count; ++j) {
    words[j] &= ~reach | kept[j];
  }
}

}  // namespace

void TGridSurvey::ForgetNothingWithinReach(int column, int row) {
  ++freed_;
  if (!rememberedNothingFree_ && !rememberedNothingNearer_) {
    return;  // as on a grid where every agent keeps moving
  }
  // Only a remembered cell farther from a centre than this one can find it nearer: none is when
  // this cell's level is at or above every remembered cell's. Without distance levels no search
  // for a nearer cell is made, and none is remembered.
  assert(!rememberedNothingNearer_ || levels_ != 0);
  const std::size_t level = cellLevels_[CellIndex(column, row)];
  const bool forgetNearer =
      rememberedNothingNearer_ && static_cast<int>(level) + 1 < rememberedNearerBound_;
  if (!rememberedNothingFree_ && !forgetNearer) {
    return;
  }
  const std::uint64_t reach = columnReach_[static_cast<std::size_t>(column)];
  // The cells farther from a centre than this one are those not nearer than the next distance.
  const std::uint64_t* notFarther =
      !forgetNearer ? nullptr : &nearer_[(level + 1) * words_ + static_cast<std::size_t>(row)];
  // The rows within reach, row - Reach to row + Reach wrapped, in runs of consecutive rows.
  int reached = row - Reach < 0 ? row - Reach + rows_ : row - Reach;
  for (int k = 0; k < ReachRows; reached = 0) {
    const int run = std::min(ReachRows - k, rows_ - reached);
    if (rememberedNothingFree_) {
      ClearColumns(&nothingFreeWithinReach_[static_cast<std::size_t>(reached)], run, reach);
    }
    if (notFarther != nullptr) {
      ClearColumnsExcept(&nothingNearerWithinReach_[static_cast<std::size_t>(reached)],
                         notFarther + k, run, reach);
    }
    k += run;
  }
}

}  // namespace segregation
