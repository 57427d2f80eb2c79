#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cell_P.h"
#include "census.h"
#include "torus.h"

namespace segregation {

// The grid as row words, one bit per cell: the occupied cells, the occupied cells of kind 1 (a
// cell that frees keeps its bit there, which only counts with the occupied bit), and for every
// distance the cells nearer a centre than it. The census reads neighbourhoods off them and the
// searches for a cell to jump to read off them which cells within reach they could take, instead
// of visiting the cells one by one. The cells stay the record: Take() reads them all, and the
// grid (grid.h), through which every change of a cell's Occupied or State goes, passes each change
// on with Note().
//
// Bit c + 1 of a row word stands for column c; bit 0 repeats the last column and bit columns + 1
// the first, so that three neighbouring columns on the torus are three neighbouring bits. Words
// are kept for Reach rows beyond each edge: word i holds row i - Reach, wrapped, so the rows a
// jump from row r can reach are the words r to r + 2 * Reach.
class TGridSurvey {
 public:
  static constexpr int Reach = 10;                 // the farthest a jump goes along each axis
  static constexpr int ReachRows = 2 * Reach + 1;  // rows (and columns) a jump can reach
  static constexpr int MaxColumns = 62;            // a row and its two repeated columns in 64 bits
  static constexpr std::int64_t MaxDistanceLevels = 1024;

  // The cells within a jump of one cell that a search for a cell to jump to would take.
  // They are read off the row words when asked for, which stay as they are during a search.
  struct TTargets {
    const std::uint64_t* Allowed = nullptr;    // word k: the row k - Reach rows away, the cells
                                               // the search may take if free
    const std::uint64_t* Occupied = nullptr;   // word k likewise, the occupied cells
    const std::uint8_t* ColumnBits = nullptr;  // entry k: the bit of the column k - Reach away,
                                               // in the words
    bool Any = false;                          // some cell within reach is a target

    // Whether the cell a step of offsetX - Reach columns and offsetY - Reach rows leads to is a
    // target; each offset in 0 .. 2 * Reach.
    bool HoldsStep(std::uint32_t offsetX, std::uint32_t offsetY) const {
      return (((Allowed[offsetY] & ~Occupied[offsetY]) >> ColumnBits[offsetX]) & 1) != 0;
    }
  };

  // Whether a grid this wide fits in row words.
  static bool Fits(int columns) { return columns <= MaxColumns; }

  // For a grid of at least Reach columns (no more than MaxColumns) and Reach rows.
  TGridSurvey(int columns, int rows);

  // Reads Occupied, State and CenterDistance of every cell, given row by row.
  void Take(const std::vector<TCell>& cells);
  // Take() for cells that are all empty, as a centre setup leaves them: reads only their
  // CenterDistance.
  void TakeEmpty(const std::vector<TCell>& cells);
  // Whether the row words and distances are those of the cells.
  bool Holds(const std::vector<TCell>& cells) const;
  // The cell at (column, row) has a new Occupied or State.
  void Note(int column, int row, const TCell& cell) {
    if (cell.Occupied) {
      NoteFilled(column, row, cell.State);
    } else {
      NoteFreed(column, row);
    }
  }
  // Note() for an agent of kind `state` that left (fromColumn, fromRow) for the free cell
  // (toColumn, toRow): the one cell freed, then the other filled.
  void NoteMoved(int fromColumn, int fromRow, int toColumn, int toRow, int state);

  // Weighs, once a step, what remembering the cells with nothing nearer a centre within reach
  // saved since the last time against what forgetting cost, and remembers them from now on only
  // if it paid; looks again whether any cell is remembered. Where every agent keeps moving, a
  // remembered cell is soon forgotten and forgetting around every cell that frees costs more than
  // the searches it spares. What the searches find is the same either way.
  void WeighMemory();

  // The cells of a row (bit c for column c) whose census may differ from the last one: the cell
  // or a cell next to it changed, or it records another agent, since CensusDone(row). Every cell
  // is due after Take() and AllCensusDue().
  std::uint64_t CensusDue(int row) const {
    std::uint64_t due = censusDue_[static_cast<std::size_t>(row + 1)];
    if (row == 0) {
      due |= censusDue_[static_cast<std::size_t>(rows_ + 1)];
    }
    if (row == rows_ - 1) {
      due |= censusDue_[0];
    }
    return due;
  }
  void CensusDone(int row) {
    censusDue_[static_cast<std::size_t>(row + 1)] = 0;
    if (row == 0) {
      censusDue_[static_cast<std::size_t>(rows_ + 1)] = 0;
    }
    if (row == rows_ - 1) {
      censusDue_[0] = 0;
    }
  }
  void AllCensusDue() { std::fill(censusDue_.begin(), censusDue_.end(), allColumns_); }
  // The cell at (column, row) records another agent (of the same kind).
  void NoteRecord(int column, int row) {
    censusDue_[static_cast<std::size_t>(row + 1)] |= std::uint64_t{1} << column;
  }

  // Some occupied cell has a State other than 0 and 1.
  bool OtherStates() const { return otherStates_; }
  // A row of the grid with the rows above and below it, to read neighbourhoods off: for each
  // column (in the bits of the row words), how many of its three cells, the one in the row and
  // those above and below it, are occupied and how many hold kind 1, each count as two bits, its
  // ones in *Low and its twos in *High.
  struct TRowNeighbourhood {
    std::uint64_t OccupiedLow;
    std::uint64_t OccupiedHigh;
    std::uint64_t KindOneLow;
    std::uint64_t KindOneHigh;
    std::uint64_t OccupiedColumns;  // the row's occupied columns: bit c for column c

    // The occupied cells, and those of kind 1, in the 3 x 3 block around the row's cell in
    // `column`, that cell included.
    int Occupied(int column) const { return BlockCount(OccupiedLow, OccupiedHigh, column); }
    int KindOne(int column) const { return BlockCount(KindOneLow, KindOneHigh, column); }
  };
  TRowNeighbourhood RowNeighbourhood(int row) const {
    const std::size_t word = Word(row);
    const auto [occupiedLow, occupiedHigh] =
        ColumnSums(occupied_[word - 1], occupied_[word], occupied_[word + 1]);
    const auto [kindOneLow, kindOneHigh] =
        ColumnSums(kindOne_[word - 1] & occupied_[word - 1], kindOne_[word] & occupied_[word],
                   kindOne_[word + 1] & occupied_[word + 1]);
    return {occupiedLow, occupiedHigh, kindOneLow, kindOneHigh,
            (occupied_[word] >> 1) & ((std::uint64_t{1} << columns_) - 1)};
  }

  // Whether the cell a step of offsetX - Reach columns and offsetY - Reach rows from (column, row)
  // leads to is free; each offset in 0 .. 2 * Reach.
  bool IsFreeStep(int column, int row, std::uint32_t offsetX, std::uint32_t offsetY) const {
    const std::uint64_t word = occupied_[static_cast<std::size_t>(row) + offsetY];
    return ((word >> reachBits_[static_cast<std::size_t>(column) + offsetX]) & 1) == 0;
  }
  // The free cells within a jump of (column, row).
  void FindFree(int column, int row, TTargets& targets) {
    if (Has(nothingFreeWithinReach_, column, row)) {
      assert(NothingFree(column, row));
      targets.Any = false;
    } else {
      ScanFreeOwnRowFirst(column, row, targets);
      if (!targets.Any) {
        Put(nothingFreeWithinReach_, column, row);
        rememberedNothingFree_ = true;
      }
    }
  }
  TTargets FindFree(int column, int row) {
    TTargets targets;
    FindFree(column, row, targets);
    return targets;
  }
  // Whether the survey keeps distance levels, which FindFreeNearer() searches: not where the
  // distances spread over more than MaxDistanceLevels values.
  bool KeepsLevels() const { return levels_ != 0; }
  // The free cells within a jump of (column, row) nearer a centre than that cell (with a lower
  // CenterDistance).
  void FindFreeNearer(int column, int row, TTargets& targets) {
    assert(KeepsLevels());
    if (Has(nothingNearerWithinReach_, column, row)) {
      assert(NothingFreeNearer(column, row));
      targets.Any = false;
    } else {
      ScanFreeNearer(column, row, targets);
      if (!targets.Any) {
        ++foundNothingNearer_;
        if (rememberNothingNearer_) {
          Put(nothingNearerWithinReach_, column, row);
          rememberedNothingNearer_ = true;
          rememberedNearerBound_ =
              std::max(rememberedNearerBound_, cellLevels_[CellIndex(column, row)] + 1);
        }
      }
    }
  }
  TTargets FindFreeNearer(int column, int row) {
    TTargets targets;
    FindFreeNearer(column, row, targets);
    return targets;
  }

  // The census read off the row words: every occupied cell of the grid gets the counts of its
  // neighbours and judge(cell) rules on the agent recorded there; returns the sums over the
  // occupied cells. Only the cells whose neighbourhood or agent changed since the last census are
  // counted again; the sums of their rows lose what those cells gave then and gain what they give
  // now. For grids whose occupied cells hold States 0 and 1 only (see OtherStates()).
  template <typename TJudge>
  TCensusSums Census(TTorus& grid, TJudge judge);
  // The next census counts every cell afresh, as after a census made without the survey.
  void ForgetCensus() {
    sums_ = {};
    std::fill(rowSums_.begin(), rowSums_.end(), TCensusSums{});
    std::fill(counted_.begin(), counted_.end(), 0);
    AllCensusDue();
  }

 private:
  // The sum of three 2-bit counts, given as six bits: the counts' ones in bits 0 to 2 and their
  // twos in bits 3 to 5.
  static constexpr std::array<std::uint8_t, 64> ThreeCountSums = [] {
    std::array<std::uint8_t, 64> sums{};
    for (std::size_t bits = 0; bits < sums.size(); ++bits) {
      sums[bits] =
          static_cast<std::uint8_t>(std::popcount(bits & 7) + 2 * std::popcount(bits >> 3));
    }
    return sums;
  }();

  std::size_t Word(int row) const { return static_cast<std::size_t>(row + Reach); }
  // The sum of the counts of three neighbouring columns, `column` - 1 to `column` + 1, in the
  // 2-bit counts of a row neighbourhood.
  static int BlockCount(std::uint64_t low, std::uint64_t high, int column) {
    const auto sums = ((low >> column) & 7) | (((high >> column) & 7) << 3);
    return ThreeCountSums[static_cast<std::size_t>(sums)];
  }
  // Per column, how many of the three words have its bit, as two bits: the ones and the twos.
  static std::array<std::uint64_t, 2> ColumnSums(std::uint64_t a, std::uint64_t b,
                                                 std::uint64_t c) {
    return {a ^ b ^ c, (a & b) | (c & (a ^ b))};
  }
  // The first word that holds `row`: (row + Reach) mod rows, as a grid has at least Reach rows.
  std::size_t FirstWord(int row) const {
    return static_cast<std::size_t>(row + Reach >= rows_ ? row + Reach - rows_ : row + Reach);
  }
  // Calls write(word) for every word that holds `row`.
  template <typename TWrite>
  void ForEachWord(int row, TWrite write) const {
    for (std::size_t word = FirstWord(row); word < words_;
         word += static_cast<std::size_t>(rows_)) {
      write(word);
    }
  }
  // Reads every cell's CenterDistance and builds the distance levels again when one changed;
  // returns whether one did.
  bool TakeDistances(const std::vector<TCell>& cells);
  void BuildDistanceLevels();
  // After a change from outside: the cells a search found nothing from may have something now.
  void ForgetWhatSearchesLearnt();
  std::size_t CellIndex(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
  }
  // `targets` read off the row words alone.
  void ScanFree(int column, int row, TTargets& targets) const {
    Scan(column, &everyCell_[static_cast<std::size_t>(row)], row, targets);
  }
  // The same, looking first at the cell's own row, where a grid with room mostly has a free cell
  // within reach: the other rows are scanned only when it has none.
  void ScanFreeOwnRowFirst(int column, int row, TTargets& targets) const {
    const std::uint64_t own = ~occupied_[static_cast<std::size_t>(row) + Reach] &
                              columnReach_[static_cast<std::size_t>(column)];
    if (own != 0) {
      targets.Allowed = &everyCell_[static_cast<std::size_t>(row)];
      targets.Occupied = &occupied_[static_cast<std::size_t>(row)];
      targets.ColumnBits = &reachBits_[static_cast<std::size_t>(column)];
      targets.Any = true;
    } else {
      ScanFree(column, row, targets);
    }
  }
  void ScanFreeNearer(int column, int row, TTargets& targets) const {
    Scan(column,
         &nearer_[std::size_t{cellPlanes_[CellIndex(column, row)]} + static_cast<std::size_t>(row)],
         row, targets);
  }
  void Scan(int column, const std::uint64_t* allowed, int row, TTargets& targets) const;
  // What a remembered nothing claims, checked by scanning afresh.
  bool NothingFree(int column, int row) const {
    TTargets scanned;
    ScanFree(column, row, scanned);
    return !scanned.Any;
  }
  bool NothingFreeNearer(int column, int row) const {
    TTargets scanned;
    ScanFreeNearer(column, row, scanned);
    return !scanned.Any;
  }
  // Note() for a cell that has become free, and for one occupied now with the State `state`.
  void NoteFreed(int column, int row);
  void NoteFilled(int column, int row, int state);
  // Note() in the row words: the cell's occupied bit set (Filled) or cleared, and a filled cell's
  // kind-one bit set to kindOne's; its census and that of its neighbours is due. A freed cell's
  // kind-one bit is left as it was.
  template <bool Filled>
  void NoteWords(int column, int row, std::uint64_t kindOne);
  // The cell at (column, row) has become free: from the cells within reach of it, a search may
  // now find a target.
  void ForgetNothingWithinReach(int column, int row);
  static bool Has(const std::vector<std::uint64_t>& rows, int column, int row) {
    return ((rows[static_cast<std::size_t>(row)] >> (column + 1)) & 1) != 0;
  }
  static void Put(std::vector<std::uint64_t>& rows, int column, int row) {
    rows[static_cast<std::size_t>(row)] |= std::uint64_t{1} << (column + 1);
  }

  int columns_;
  int rows_;
  std::size_t words_;                     // row words per bit plane
  std::vector<std::uint64_t> occupied_;   // occupied cells
  std::vector<std::uint64_t> everyCell_;  // every cell, for the search for any free cell
  std::vector<std::uint64_t> kindOne_;    // occupied cells whose State is 1 (a free cell's bit
                                          // means nothing)
  bool otherStates_ = false;
  std::vector<std::uint64_t> cellBits_;     // per column: its bit and its repeat, if any
  std::vector<std::uint64_t> columnReach_;  // per column: the columns a jump from it can reach
  // Entry i: the bit of column i - Reach, wrapped; entries c to c + 2 * Reach are the columns a
  // jump from column c can reach, from Reach to the left on.
  std::vector<std::uint8_t> reachBits_;
  std::vector<std::int32_t> distances_;  // CenterDistance of every cell, row by row
  // Per cell, the rank of its CenterDistance among the distances that occur: the level of the
  // cells nearer a centre than it.
  std::vector<std::uint16_t> cellLevels_;
  // Per cell, where its level starts in nearer_ (the level times words_): a scan's first row
  // without a multiplication.
  std::vector<std::uint32_t> cellPlanes_;
  std::vector<std::uint16_t> distanceRanks_;  // per distance from the nearest on, while building
  // Level k: the cells whose CenterDistance is below the k-th smallest distance that occurs, from
  // level 0 (none) to the last (all); no levels when the distances spread too far.
  std::vector<std::uint64_t> nearer_;
  std::int64_t levels_ = 0;
  // The cells (one plain word per row) from which a search found no free cell within reach, and
  // those from which it found no free cell within reach nearer a centre. A search from them finds
  // none again until a cell within reach (nearer a centre than they are) becomes free.
  std::vector<std::uint64_t> nothingFreeWithinReach_;
  std::vector<std::uint64_t> nothingNearerWithinReach_;
  // Some cell may be remembered in nothingFreeWithinReach_, in nothingNearerWithinReach_; while
  // none is, a cell that becomes free has nothing to make forgotten.
  bool rememberedNothingFree_ = false;
  bool rememberedNothingNearer_ = false;
  // Whether searches for a nearer cell that find none remember it, as WeighMemory() decided; the
  // scans for a nearer cell that found none and the cells freed since it last weighed.
  bool rememberNothingNearer_ = true;
  int foundNothingNearer_ = 0;
  int freed_ = 0;
  // Above the level of every cell remembered in nothingNearerWithinReach_ (0 while none is): a
  // freed cell whose level is at least this bound less one is nearer a centre than none of them.
  int rememberedNearerBound_ = 0;
  std::uint64_t allColumns_;                 // bit c for every column c
  std::vector<std::uint64_t> blockColumns_;  // per column: bit c for it and its two neighbours
  // Per row: the cells whose census may have changed, row r in entry r + 1. Entry 0 stands for
  // the last row and entry rows + 1 for the first, as the rows next to the edges, so that a
  // change marks its row and the rows around it without wrapping.
  std::vector<std::uint64_t> censusDue_;
  // Per row: the other words that hold it (two on grids under 2 * Reach rows), or its own word
  // again where there are fewer.
  std::vector<std::array<std::uint32_t, 2>> repeatWords_;
  // The census's sums over the whole grid and, per row, the sums over the row and the cells it
  // counted (bit c for column c), whose counts it takes back out when they change.
  TCensusSums sums_;
  std::vector<TCensusSums> rowSums_;
  std::vector<std::uint64_t> counted_;
};

template <typename TJudge>
TCensusSums TGridSurvey::Census(TTorus& grid, TJudge judge) {
  assert(!otherStates_);
  // Each neighbourhood is read off the row words: the occupied cells of the cell's own kind
  // around it, itself included and then taken back out, and those of the other kind. A row whose
  // counted cells are all due starts its sums afresh.
  for (int row = 0; row < rows_; ++row) {
    const std::uint64_t due = CensusDue(row);
    if (due == 0) {
      continue;
    }
    CensusDone(row);
    std::uint64_t& counted = counted_[static_cast<std::size_t>(row)];
    TCensusSums& rowSums = rowSums_[static_cast<std::size_t>(row)];
    sums_ -= rowSums;
    if ((counted & ~due) == 0) {
      rowSums = {};
    } else {
      for (std::uint64_t left = counted & due; left != 0; left &= left - 1) {
        rowSums.Remove(grid.Cell(std::countr_zero(left), row));
      }
    }
    const TRowNeighbourhood rows = RowNeighbourhood(row);
    for (std::uint64_t left = rows.OccupiedColumns & due; left != 0; left &= left - 1) {
      const int column = std::countr_zero(left);
      TCell& cell = grid.Cell(column, row);
      const int occupied = rows.Occupied(column);
      const int kindOne = rows.KindOne(column);
      const int kindZero = occupied - kindOne;
      // Chosen without a branch: neighbouring kinds follow no pattern a branch could predict.
      const int ofKindOne = -static_cast<int>(cell.State == 1);
      const int ofItsKind = kindZero ^ ((kindZero ^ kindOne) & ofKindOne);
      cell.SameCount = ofItsKind - 1;
      cell.OtherCount = occupied - ofItsKind;
      judge(cell);
      rowSums.Add(cell);
    }
    counted = rows.OccupiedColumns;
    sums_ += rowSums;
  }
  return sums_;
}

// In the header, so that the searches inline it: each step makes hundreds.
inline void TGridSurvey::Scan(int column, const std::uint64_t* allowed, int row,
                              TTargets& targets) const {
  const std::uint64_t* occupied = &occupied_[static_cast<std::size_t>(row)];
  std::uint64_t any = 0;
  for (std::size_t k = 0; k < ReachRows; ++k) {
    any |= allowed[k] & ~occupied[k];
  }
  targets.Allowed = allowed;
  targets.Occupied = occupied;
  targets.ColumnBits = &reachBits_[static_cast<std::size_t>(column)];
  targets.Any = (any & columnReach_[static_cast<std::size_t>(column)]) != 0;
}

// The notes too, so that a move inlines them: 3 to 5 % less time a step where agents keep moving.
template <bool Filled>
inline void TGridSurvey::NoteWords(int column, int row, std::uint64_t kindOne) {
  // The cell and the cells around it see the change.
  const std::uint64_t block = blockColumns_[static_cast<std::size_t>(column)];
  std::uint64_t* const due = &censusDue_[static_cast<std::size_t>(row)];
  due[0] |= block;
  due[1] |= block;
  due[2] |= block;
  // Every word that holds the row, without a loop: where there are fewer than three, the row's
  // own word is written again.
  const std::uint64_t bits = cellBits_[static_cast<std::size_t>(column)];
  const std::size_t own = Word(row);
  const auto& repeats = repeatWords_[static_cast<std::size_t>(row)];
  const std::uint64_t newOccupied = Filled ? occupied_[own] | bits : occupied_[own] & ~bits;
  const std::uint64_t newKindOne = (kindOne_[own] & ~bits) | kindOne;
  for (const std::size_t word : {own, std::size_t{repeats[0]}, std::size_t{repeats[1]}}) {
    occupied_[word] = newOccupied;
    if constexpr (Filled) {
      kindOne_[word] = newKindOne;
    }
  }
}

inline void TGridSurvey::NoteFreed(int column, int row) {
  ForgetNothingWithinReach(column, row);
  NoteWords<false>(column, row, 0);
}

inline void TGridSurvey::NoteFilled(int column, int row, int state) {
  otherStates_ |= state != 0 && state != 1;
  const std::uint64_t bits = cellBits_[static_cast<std::size_t>(column)];
  NoteWords<true>(column, row, state == 1 ? bits : 0);
}

inline void TGridSurvey::NoteMoved(int fromColumn, int fromRow, int toColumn, int toRow,
                                   int state) {
  NoteFreed(fromColumn, fromRow);
  NoteFilled(toColumn, toRow, state);
}

}  // namespace segregation
