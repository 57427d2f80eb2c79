/*
 * Lays out a sweep as a numbered row of runs and makes them on several threads while handing them
 * on in that order. TSweepPlan works out the setting and run index of a number by arithmetic, so
 * no list of tasks is stored. In RunSweep the threads draw numbers from a shared counter, make the
 * runs and leave them in a ring of slots. The calling thread empties the ring in order, and its
 * progress is what lets the threads go further.
 */
#include "sweep.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sweep_settings.h"

namespace segregation {

std::vector<TRunSettings> TSweepSpec::Settings() const {
  std::vector<TRunSettings> settings;
  // The nesting fixes the sweep's order, with thresholds changing fastest: agents 100, 200 and
  // thresholds 3, 4 give 100 with 3, 100 with 4, 200 with 3, 200 with 4. Another nesting would
  // move runs from one shard to another.
  for (const bool tenCenters : TenCenters) {
    for (const int agents : Agents) {
      for (const int eighths : ThresholdEighths) {
        TRunSettings& setting = settings.emplace_back();
        setting.Agents = agents;
        setting.TenCenters = tenCenters;
        setting.ThresholdEighths = eighths;
      }
    }
  }
  return settings;
}

// With given seeds, run is used as an index unchecked, so Runs must not be larger than their
// number.
std::uint64_t TSweepSpec::RunSeed(const TRunSettings& settings, int run) const {
  return RunSeeds.empty() ? RunSeedOf(Seed, settings, run)
                          : RunSeeds[static_cast<std::size_t>(run)];
}

std::string TSweepSpec::OptionsText(TShard shard) const {
  const std::string centres =
      TenCenters.size() == 2 ? "both" : std::string(CentresName(TenCenters.front()));
  std::string text = "--agents " + IntegerListText(Agents) + " --centres " + centres +
                     " --threshold " + IntegerListText(ThresholdEighths);
  if (RunSeeds.empty()) {
    text += " --runs " + std::to_string(Runs) + " --max-steps " + std::to_string(MaxSteps) +
            " --seed " + std::to_string(Seed);
  } else {
    // Given seeds stand in for --runs and --seed: their number is the number of runs.
    text += " --run-seed ";
    for (std::size_t i = 0; i < RunSeeds.size(); ++i) {
      text += (i == 0 ? "" : ",") + std::to_string(RunSeeds[i]);
    }
    text += " --max-steps " + std::to_string(MaxSteps);
  }
  if (Series) {
    text += " --series";
  }
  // A single shard is the whole sweep and is not written, so both give the same line.
  if (shard.Count > 1) {
    text += " --shard " + std::to_string(shard.Index) + "/" + std::to_string(shard.Count);
  }
  return text;
}

std::string TSweepSpec::OptionsText() const {
  return OptionsText(TShard{});
}

std::string SweepRecordHeader(const TSweepSpec& spec, TShard shard, TRecordFormat format) {
  return RecordHeader(format, spec.Series, SweepLine(ProgramVersion(), spec.OptionsText(shard)));
}

TSweepPlan::TSweepPlan(const TSweepSpec& spec, TShard shard)
    : spec_(spec), shard_(shard), settings_(spec.Settings()) {
  const std::int64_t total = static_cast<std::int64_t>(settings_.size()) * spec_.Runs;
  // Counts the places Index, Index + Count and so on below total: 12 runs, Index 1 and Count 4
  // give places 1, 5, 9 and (12 - 1 - 1) / 4 + 1 = 3. The comparison is needed because division
  // rounds towards zero: total 2 and Index 3 would give -2 / 4 + 1 = 1 instead of none.
  count_ = total > shard_.Index ? (total - 1 - shard_.Index) / shard_.Count + 1 : 0;
}

TRunTask TSweepPlan::Task(std::int64_t i) const {
  // With 4 settings of 3 runs, Index 1 and Count 4, run i = 2 has place 9: setting 9 / 3 = 3, run
  // 9 % 3 = 0.
  const std::int64_t place = shard_.Index + i * shard_.Count;
  return {static_cast<int>(place / spec_.Runs), static_cast<int>(place % spec_.Runs)};
}

std::uint64_t TSweepPlan::SeedOf(const TRunTask& task) const {
  return spec_.RunSeed(settings_[static_cast<std::size_t>(task.Setting)], task.Run);
}

namespace {

// A place for one finished run waiting to be handed on; on its own cache line, so that threads
// filling neighbouring places do not slow each other down.
struct alignas(64) TSlot {
  TRunOutcome Outcome;
  bool Ready = false;
};

}  // namespace

void MakeRunOutcome(const TSweepPlan& plan, TRecordFormat format, const TRunTask& task,
                    TRunOutcome& outcome) {
  const TRunSettings& settings = plan.Settings()[static_cast<std::size_t>(task.Setting)];
  const std::uint64_t seed = plan.SeedOf(task);
  // The seed goes into a copy, as the plan's settings are shared by all the making threads.
  TRunSettings seeded = settings;
  seeded.Seed = seed;
  const int maxSteps = plan.Spec().MaxSteps;
  outcome.Task = task;
  outcome.Text.clear();
  if (plan.Spec().Series) {
    // With a series the text holds the records of the steps as they come, and no record of the run
    // as a whole.
    outcome.Record = MakeRun(seeded, maxSteps, [&](const TStepRecord& step) {
      AppendStepRecord(outcome.Text, format, settings, task.Run, seed, step);
    });
  } else {
    outcome.Record = MakeRun(seeded, maxSteps);
    AppendRunRecord(outcome.Text, format, settings, task.Run, outcome.Record);
  }
}

bool RunSweep(const TSweepPlan& plan, const TSweepDriver& driver) {
  const int jobs = std::max(1, driver.Jobs);
  const std::int64_t count = plan.Count();
  const std::int64_t waiting = 4 * static_cast<std::int64_t>(jobs);  // runs made, not handed on
  std::vector<TSlot> slots(static_cast<std::size_t>(waiting));
  // The slots form a ring. A thread makes run i only once i < handedOn + waiting, so two waiting
  // runs cannot meet in one slot: with 2 jobs there are 8 slots, and run 8 waits for slot 0 until
  // run 0 is handed on.
  auto slotOf = [&](std::int64_t i) -> TSlot& {
    return slots[static_cast<std::size_t>(i % waiting)];
  };
  auto stopAsked = [&] { return driver.Stop != nullptr && driver.Stop->load(); };

  std::mutex mutex;
  std::condition_variable readyChanged;   // a run became ready: the handing-on thread waits
  std::condition_variable handedChanged;  // a run was handed on: the making threads wait
  std::int64_t handedOn = 0;              // guarded by mutex
  bool abandoned = false;                 // guarded by mutex
  std::atomic<std::int64_t> next{0};
  std::atomic<std::int64_t> finished{0};

  auto make = [&] {
    TRunOutcome outcome;
    while (!stopAsked()) {
      const std::int64_t i = next.fetch_add(1);
      if (i >= count) {
        return;
      }
      {
        std::unique_lock lock(mutex);
        handedChanged.wait(lock, [&] { return i < handedOn + waiting || abandoned; });
        if (abandoned) {
          return;
        }
      }
      MakeRunOutcome(plan, driver.Format, plan.Task(i), outcome);
      {
        const std::lock_guard lock(mutex);
        TSlot& slot = slotOf(i);
        std::swap(slot.Outcome, outcome);  // the slot's old buffers serve the next run
        slot.Ready = true;
      }
      finished.fetch_add(1);
      readyChanged.notify_one();
    }
  };

  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) {
    threads.emplace_back(make);
  }
  bool complete = true;
  TRunOutcome taken;
  for (std::int64_t i = 0; i < count && complete; ++i) {
    {
      std::unique_lock lock(mutex);
      TSlot& slot = slotOf(i);
      // The wait has a time limit because setting Stop wakes nobody, and because Tick should come
      // even when no run gets ready. Tick is called without the lock so that it does not hold up
      // the threads; a run that gets ready meanwhile is not missed, since Ready is read again
      // under the lock.
      while (!slot.Ready && !stopAsked()) {
        readyChanged.wait_for(lock, std::chrono::milliseconds(200));
        if (driver.Tick) {
          lock.unlock();
          driver.Tick(finished.load());
          lock.lock();
        }
      }
      if (stopAsked()) {
        complete = false;
        break;
      }
      std::swap(taken, slot.Outcome);
      slot.Ready = false;
    }
    if (driver.Take) {
      driver.Take(taken);
    }
    if (driver.Tick) {
      driver.Tick(finished.load());
    }
    {
      const std::lock_guard lock(mutex);
      // Moved on only after Take has returned, so a slow Take holds the threads back instead of
      // letting finished runs pile up.
      handedOn = i + 1;
    }
    handedChanged.notify_all();
  }
  {
    const std::lock_guard lock(mutex);
    // Frees threads that wait for room in the ring after a stop. It is set under the mutex, so a
    // thread about to sleep cannot miss it. The joins must follow before the function returns, as
    // the threads use its local variables.
    abandoned = true;
  }
  handedChanged.notify_all();
  for (std::thread& thread : threads) {
    thread.join();
  }
  return complete;
}

}  // namespace segregation
