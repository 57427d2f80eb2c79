#pragma once

#include <QSlider>

class QPaintEvent;

namespace segregation {

// A horizontal slider drawn as a track bar: its tick marks sit just below the thumb and groove,
// one per tick interval, rather than along the control's bottom edge however tall it is.
class TTrackBar final : public QSlider {
 public:
  explicit TTrackBar(QWidget* parent = nullptr);

  // The marks' distance below the thumb, and their length, in pixels.
  static constexpr int TickGap = 2;
  static constexpr int TickLength = 4;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace segregation
