#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "sweep.h"

namespace segregation {

// A run of a sweep as the window keeps it: which run it is and its record.
struct TTakenRun {
  TRunTask Task;
  TRunRecord Record;
};

// A sweep made off the window's thread: a thread of its own drives RunSweep, whose threads make
// the runs, keeps their records' text in a scratch file as the runner writes its file, and hands
// the runs back to the window's thread in batches, by calls queued on the receiver's thread.
class TSweepThread {
 public:
  // Called on the receiver's thread: runs handed on (in the sweep's order) with the runs finished
  // so far; and once, after the last of them, whether every run was made and, if the records
  // could not be kept, why.
  struct TReceiver {
    std::function<void(std::vector<TTakenRun> runs, std::int64_t finished)> Taken;
    std::function<void(bool complete, QString recordsError)> Ended;
  };

  // The name of the threads of a sweep, as the system lists them.
  static constexpr const char* ThreadName = "sweep";

  TSweepThread(QObject* receiver, TReceiver calls);
  TSweepThread(const TSweepThread&) = delete;
  TSweepThread& operator=(const TSweepThread&) = delete;
  // Cancels a sweep still going and waits for its threads.
  ~TSweepThread();

  // Starts the plan's runs on `jobs` threads, their records in `format`.
  void Start(const TSweepPlan& plan, int jobs, TRecordFormat format);
  // No run starts any more; those running end by themselves, within a run's time.
  void Cancel();
  // Waits until every thread of the sweep has ended.
  void Wait();
  bool Running() const { return running_.load(); }
  // The records' file as made so far: header and every run handed on, in order. Read only once
  // the sweep has ended.
  std::FILE* Records() const { return records_.get(); }

 private:
  struct TCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  void Drive(TSweepPlan plan, int jobs, TRecordFormat format);

  QObject* receiver_;  // outlives the thread: its owner waits for it
  TReceiver calls_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::unique_ptr<std::FILE, TCloser> records_;
};

}  // namespace segregation
