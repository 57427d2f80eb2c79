#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace segregation {

// Keeps a precise timer of a few milliseconds on its period.
//
// Qt's event loop rounds every wait for a timer up to a whole millisecond. A timer of 1 ms whose
// handler takes a part of the millisecond then sleeps through a part of the next one; once it has
// fallen behind by a whole period, Qt restarts its schedule from the late tick, and the ticks in
// between are lost: on Linux a 1 ms timer ticks some 800 to 900 times a second. The waker asks the
// kernel for a wake-up at every period of the timer, a little after each tick falls due, so that
// the event loop finds the timer due every time. It only wakes the loop; the timer still delivers
// every tick. Where the kernel offers no such wake-up it does nothing.
class TTimerWaker final : public QObject {
 public:
  TTimerWaker(QTimer& timer, QObject* parent);
  ~TTimerWaker() override;
  TTimerWaker(const TTimerWaker&) = delete;
  TTimerWaker& operator=(const TTimerWaker&) = delete;

  // Call right after starting the timer, and after stopping it.
  void Start();
  void Stop();

 private:
  void Woken();

  QTimer& timer_;
  int clock_ = -1;  // the kernel's periodic timer, if there is one
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace segregation
