#include "timer_waker.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace segregation {
namespace {

// How long after a tick falls due the loop is woken: enough for the tick to be due when Qt
// looks, little against the period.
constexpr long WakeAfterDueNanoseconds = 20'000;

}  // namespace

TTimerWaker::TTimerWaker(QTimer& timer, QObject* parent) : QObject(parent), timer_(timer) {
#ifdef Q_OS_LINUX
  clock_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (clock_ >= 0) {
    notifier_ = new QSocketNotifier(clock_, QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &TTimerWaker::Woken);
  }
#endif
}

TTimerWaker::~TTimerWaker() {
#ifdef Q_OS_LINUX
  delete notifier_;
  if (clock_ >= 0) {
    close(clock_);
  }
#endif
}

void TTimerWaker::Start() {
#ifdef Q_OS_LINUX
  if (clock_ < 0 || !timer_.isActive()) {
    return;
  }
  // The timer's ticks fall due one period after it was started, and every period from then on.
  const long period = static_cast<long>(timer_.interval()) * 1'000'000;
  itimerspec schedule{};
  schedule.it_interval.tv_sec = period / 1'000'000'000;
  schedule.it_interval.tv_nsec = period % 1'000'000'000;
  schedule.it_value.tv_sec = (period + WakeAfterDueNanoseconds) / 1'000'000'000;
  schedule.it_value.tv_nsec = (period + WakeAfterDueNanoseconds) % 1'000'000'000;
  if (period > 0 && timerfd_settime(clock_, 0, &schedule, nullptr) == 0) {
    notifier_->setEnabled(true);
  }
#endif
}

void TTimerWaker::Stop() {
#ifdef Q_OS_LINUX
  if (clock_ < 0) {
    return;
  }
  const itimerspec off{};
  timerfd_settime(clock_, 0, &off, nullptr);
  notifier_->setEnabled(false);
#endif
}

void TTimerWaker::Woken() {
#ifdef Q_OS_LINUX
  std::uint64_t expirations = 0;
  if (read(clock_, &expirations, sizeof expirations) < 0) {
    expirations = 0;  // nothing to take: woken by a wake-up already taken
  }
  if (!timer_.isActive()) {
    Stop();  // the timer was stopped behind the waker's back
  }
#endif
}

}  // namespace segregation
