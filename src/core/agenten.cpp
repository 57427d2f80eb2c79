/*
 * Draws an agent's random numbers and its disc on a canvas.
 */
#include "agenten.h"

namespace segregation {

int TAgent::RandomBetween(TRandomSource& random, int lo, int hi) {
  // The + 1 makes hi reachable: -2 to 2 draws below 5, giving 0 to 4, then shifts by -2.
  return lo + static_cast<int>(random.Below(static_cast<std::uint32_t>(hi - lo + 1)));
}

void TAgent::ChangeHeading(TRandomSource& random, int maxStep) {
  StepX = RandomBetween(random, -maxStep, maxStep);
  StepY = RandomBetween(random, -maxStep, maxStep);
}

void TAgent::Draw(TCanvas& canvas) {
  // Kind 0 becomes black, kind 1 white.
  Shade = Kind * 255;
  const TColor color = Grey(Shade);
  canvas.SetPenWidth(1);
  canvas.SetPenColor(color);
  canvas.SetBrushColor(color);
  canvas.Ellipse(PositionX - Size, PositionY - Size, PositionX + Size, PositionY + Size);
}

}  // namespace segregation
