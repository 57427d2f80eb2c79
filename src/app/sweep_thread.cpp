#include "sweep_thread.h"

#include <pthread.h>

#include <QMetaObject>
#include <chrono>
#include <cerrno>
#include <cstring>

namespace segregation {
namespace {

// How often runs go back to the window while a sweep goes on: often enough to look live, seldom
// enough that a sweep of short runs does not flood the window's thread with calls.
constexpr auto HandBackEvery = std::chrono::milliseconds(100);

}  // namespace

TSweepThread::TSweepThread(QObject* receiver, TReceiver calls)
    : receiver_(receiver), calls_(std::move(calls)) {}

TSweepThread::~TSweepThread() {
  Cancel();
  Wait();
}

void TSweepThread::Start(const TSweepPlan& plan, int jobs, TRecordFormat format) {
  Wait();
  stop_.store(false);
  running_.store(true);
  // An unnamed file that goes with the last handle to it, whatever becomes of the program.
  records_.reset(std::tmpfile());
  thread_ = std::thread([this, plan, jobs, format] { Drive(plan, jobs, format); });
}

void TSweepThread::Cancel() {
  stop_.store(true);
}

void TSweepThread::Wait() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

void TSweepThread::Drive(TSweepPlan plan, int jobs, TRecordFormat format) {
  // The threads that make the runs take this name from their maker.
  pthread_setname_np(pthread_self(), ThreadName);
  std::FILE* records = records_.get();
  QString recordsError = records == nullptr ? QStringLiteral("no scratch file: %1")
                                                  .arg(QString::fromLocal8Bit(std::strerror(errno)))
                                            : QString();
  const auto keep = [&](const std::string& text) {
    if (recordsError.isEmpty() && std::fwrite(text.data(), 1, text.size(), records) != text.size()) {
      recordsError = QString::fromLocal8Bit(std::strerror(errno));
    }
  };
  keep(SweepRecordHeader(plan.Spec(), TShard{}, format));

  std::vector<TTakenRun> taken;
  auto lastHandedBack = std::chrono::steady_clock::now();
  const auto handBack = [&](std::int64_t finished) {
    QMetaObject::invokeMethod(
        receiver_,
        [calls = &calls_, runs = std::move(taken), finished]() mutable {
          calls->Taken(std::move(runs), finished);
        },
        Qt::QueuedConnection);
    taken.clear();
    lastHandedBack = std::chrono::steady_clock::now();
  };

  TSweepDriver driver;
  driver.Jobs = jobs;
  driver.Format = format;
  driver.Stop = &stop_;
  driver.Take = [&](const TRunOutcome& outcome) {
    keep(outcome.Text);
    taken.push_back({outcome.Task, outcome.Record});
  };
  std::int64_t lastFinished = 0;
  driver.Tick = [&](std::int64_t finished) {
    lastFinished = finished;
    if (std::chrono::steady_clock::now() - lastHandedBack >= HandBackEvery) {
      handBack(finished);
    }
  };
  const bool complete = RunSweep(plan, driver);
  handBack(lastFinished);
  if (recordsError.isEmpty() && std::fflush(records) != 0) {
    recordsError = QString::fromLocal8Bit(std::strerror(errno));
  }
  running_.store(false);
  QMetaObject::invokeMethod(
      receiver_,
      [calls = &calls_, complete, recordsError] { calls->Ended(complete, recordsError); },
      Qt::QueuedConnection);
}

}  // namespace segregation
