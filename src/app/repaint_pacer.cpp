#include "repaint_pacer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace segregation {

int ScreenFrameMilliseconds() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double rate = screen != nullptr && screen->refreshRate() > 0 ? screen->refreshRate() : 60.0;
  return std::max(1, static_cast<int>(std::lround(1000.0 / rate)));
}

TRepaintPacer::TRepaintPacer(QWidget& widget) : widget_(widget) {
  frame_.setSingleShot(true);
  frame_.setTimerType(Qt::PreciseTimer);  // never early: frames lie a whole interval apart
  frame_.setInterval(ScreenFrameMilliseconds());
  QObject::connect(&frame_, &QTimer::timeout, &widget_, [this] { EndFrame(); });
}

void TRepaintPacer::StartFrame(const QRect& rect) {
  widget_.update(rect);
  frame_.start();
  frameOpen_ = true;
}

void TRepaintPacer::MarkAllDirty() {
  MarkDirty(widget_.rect());
}

void TRepaintPacer::EndFrame() {
  if (dirty_.isEmpty()) {
    frameOpen_ = false;
    return;
  }
  widget_.update(dirty_);
  dirty_ = QRect();
  frame_.start();
}

}  // namespace segregation
