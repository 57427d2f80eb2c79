#pragma once

#include <string>

#include "null_canvas.h"
#include "world_window.h"

namespace segregation {

// A window with no screen, for driving a world without Qt: the three settings are held in
// memory, the drawing surface draws nothing, the step timer is a flag and the step label a text.
// Its defaults are the window's own: 800 agents, ten centres, 3/8 (37.5 %), the timer on.
class THeadlessWindow : public TWorldWindow {
 public:
  std::string AgentCountText() const override { return AgentCount; }
  bool TenCenters() const override { return TenCentersChecked; }
  std::string ThresholdText() const override { return Threshold; }
  std::string DecimalSeparator() const override { return Separator; }
  TCanvas& Canvas() override { return NullSurface; }
  bool TimerEnabled() const override { return Timer; }
  void SetTimerEnabled(bool enabled) override { Timer = enabled; }
  void ShowStepCount(const std::string& text) override { StepLabel = text; }

  // The threshold as the window shows it for a track-bar position of `eighths`.
  void SetThresholdEighths(int eighths);

  std::string AgentCount = "800";
  bool TenCentersChecked = true;
  std::string Threshold = "37.5";
  std::string Separator = ".";
  bool Timer = true;
  std::string StepLabel = "lbl_Steps";
  TNullCanvas NullSurface;
};

}  // namespace segregation
