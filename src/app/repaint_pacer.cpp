/*
 * Filters a window's UpdateRequest events to space out its compositions. A widget's first change
 * reaches Request, which makes sure the filter is installed and then calls update. The filter
 * either runs the hooks and lets the event through, or swallows it and leaves a timer to send
 * another.
 */
#include "repaint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace segregation {

int ScreenFrameMilliseconds() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a usable rate 60 Hz is assumed, giving lround(16.67) = 17 ms.
  const double rate = screen != nullptr && screen->refreshRate() > 0 ? screen->refreshRate() : 60.0;
  return std::max(1, static_cast<int>(std::lround(1000.0 / rate)));
}

TRepaintPacer* TRepaintPacer::Find(const QWidget& window) {
  for (QObject* child : window.children()) {
    if (auto* pacer = dynamic_cast<TRepaintPacer*>(child)) {
      return pacer;
    }
  }
  return nullptr;
}

TRepaintPacer& TRepaintPacer::Of(QWidget& widget) {
  QWidget& window = *widget.window();
  TRepaintPacer* pacer = Find(window);
  if (pacer == nullptr) {
    pacer = new TRepaintPacer(window);  // the window's child, deleted by the window
  }
  return *pacer;
}

TRepaintPacer::TRepaintPacer(QWidget& window)
    : QObject(&window), window_(window), frame_(ScreenFrameMilliseconds()) {
  composeLater_.setSingleShot(true);
  composeLater_.setTimerType(Qt::PreciseTimer);  // never early: frames lie a whole interval apart
  connect(&composeLater_, &QTimer::timeout, this, &TRepaintPacer::ComposeNow);
  window_.installEventFilter(this);
}

bool TRepaintPacer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_ || event->type() != QEvent::UpdateRequest) {
    return false;
  }
  // The timer already running will compose these changes too.
  if (composeLater_.isActive()) {
    return true;
  }
  // With a 17 ms frame, a request 5 ms after the last composition waits 12 more.
  if (sinceComposed_.isValid() && sinceComposed_.elapsed() < frame_) {
    composeLater_.start(static_cast<int>(frame_ - sinceComposed_.elapsed()));
    return true;
  }
  sinceComposed_.start();
  for (const std::function<void()>& hook : beforeComposing_) {
    hook();
  }
  return false;
}

void TRepaintPacer::ComposeNow() {
  // This event passes through eventFilter again; the single-shot timer is inactive by then, so the
  // hooks run.
  QEvent compose(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(&window_, &compose);
}

void TRepaintRequest::Request() {
  // Called only for its effect: the filter must exist before the update is asked for.
  TRepaintPacer::Of(widget_);
  widget_.update();
  pending_ = true;
}

}  // namespace segregation
