/*
 * Paints a horizontal slider in two passes: the style draws the groove and thumb, then the tick
 * marks are added from the same style option, so that they line up with the thumb.
 */
#include "track_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <algorithm>

namespace segregation {

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void TTrackBar::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionSlider option;
  initStyleOption(&option);
  // The style lays the groove and thumb out as for marks below them, and draws them; the marks
  // come after, where they belong.
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  painter.drawComplexControl(QStyle::CC_Slider, option);
  if (tickPosition() == NoTicks) {
    return;
  }
  const QRect groove =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect thumb =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  // The thumb's centre stays half a thumb inside the groove at both ends: a groove 200 wide and a
  // thumb 20 wide put the marks from 10 to 190.
  const int span = groove.width() - thumb.width();
  const int top = std::max(groove.bottom(), thumb.bottom()) + 1 + TickGap;
  // At least 1, or the loop below would not advance.
  const int interval = tickInterval() > 0 ? tickInterval() : std::max(1, pageStep());
  painter.setPen(palette().color(QPalette::WindowText));
  for (int value = minimum(); value <= maximum(); value += interval) {
    const int x = groove.left() + thumb.width() / 2 +
                  QStyle::sliderPositionFromValue(minimum(), maximum(), value, span,
                                                  option.upsideDown);
    painter.drawLine(x, top, x, top + TickLength - 1);
  }
}

}  // namespace segregation
