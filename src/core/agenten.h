#pragma once

#include <array>
#include <cstdint>

#include "random_source.h"

namespace segregation {

// One member of the population ("agenten": agents). Its identity is its index in the world's
// agent list.
struct TAgent {
  // An integer drawn uniformly from lo to hi inclusive.
  static int RandomBetween(TRandomSource& random, int lo, int hi) {
    return lo + static_cast<int>(random.Below(static_cast<std::uint32_t>(hi - lo + 1)));
  }

  // Draws the next random step: StepX and StepY, each in -maxStep .. maxStep, all pairs equally
  // likely. One draw from a batch gives both, as its two digits: the same distribution as a draw
  // per offset.
  void ChangeHeading(TRandomSource& random, int maxStep) {
    SetHeading(DrawHeading(random, maxStep), maxStep);
  }
  // ChangeHeading() in two halves: the draw, as the two offsets plus maxStep, and the step it
  // sets.
  static std::array<std::uint32_t, 2> DrawHeading(TRandomSource& random, int maxStep) {
    return random.TwoBelowBatched(static_cast<std::uint32_t>(2 * maxStep + 1));
  }
  // DrawHeading() again and again, each draw handed to take(offsetX, offsetY) as it is drawn,
  // until take says yes or `tries` draws (at least one) are made; returns the last draw.
  template <typename TTake>
  [[gnu::always_inline]] static std::array<std::uint32_t, 2> DrawHeadingUntil(
      TRandomSource& random, int maxStep, int tries, TTake take) {
    return random.TwoBelowBatchedUntil(static_cast<std::uint32_t>(2 * maxStep + 1), tries, take);
  }
  void SetHeading(std::array<std::uint32_t, 2> drawn, int maxStep) {
    StepX = static_cast<int>(drawn[0]) - maxStep;
    StepY = static_cast<int>(drawn[1]) - maxStep;
  }

  std::int32_t Column = 0;
  std::int32_t Row = 0;
  std::int32_t Kind = 0;   // 0 or 1, fixed at placement
  bool Satisfied = false;  // result of the last census for this agent
  std::int32_t StepX = 0;  // column offset of the last step drawn
  std::int32_t StepY = 0;  // row offset of the last step drawn
};

}  // namespace segregation
