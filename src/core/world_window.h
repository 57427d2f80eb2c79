#pragma once

#include <string>

#include "canvas.h"

namespace segregation {

// Everything the world needs from the window that shows it: three settings, the drawing
// surface, the step timer's on/off and the step label. The world touches its window in no
// other way.
class TWorldWindow {
 public:
  virtual ~TWorldWindow() = default;

  // The agent count as the user typed it.
  virtual std::string AgentCountText() const = 0;
  // True for ten random centres, false for the middle cell alone.
  virtual bool TenCenters() const = 0;
  // The threshold in percent as shown to the user, and the decimal separator it is written with.
  virtual std::string ThresholdText() const = 0;
  virtual std::string DecimalSeparator() const = 0;

  virtual TCanvas& Canvas() = 0;

  virtual bool TimerEnabled() const = 0;
  // Switching the timer to the state it already has changes nothing.
  virtual void SetTimerEnabled(bool enabled) = 0;

  virtual void ShowStepCount(const std::string& text) = 0;
};

}  // namespace segregation
