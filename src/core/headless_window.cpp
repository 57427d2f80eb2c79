/*
 * Turns a threshold in eighths into stored text.
 */
#include "headless_window.h"

#include "world.h"

namespace segregation {

void THeadlessWindow::SetThresholdEighths(int eighths) {
  // Later changes to Separator leave this text unchanged.
  Threshold = ThresholdPercentText(eighths, Separator);
}

}  // namespace segregation
