#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "experiment.h"
#include "records.h"

namespace segregation {

// Slice `Index` of `Count` (0 <= Index < Count): the runs whose place in the sweep's order leaves
// the remainder Index when divided by Count, so every slice gets a share of every setting.
struct TShard {
  int Index = 0;
  int Count = 1;
};

// The settings and runs of a sweep: every combination of the listed agent counts, centre modes
// and thresholds, each run `Runs` times. Lists are kept ascending, each value once; settings go
// in the order centres (ten, then middle), agents, threshold.
struct TSweepSpec {
  std::vector<int> Agents{800};
  std::vector<bool> TenCenters{true};
  std::vector<int> ThresholdEighths{3};
  int Runs = 1;
  int MaxSteps = 3000;
  std::uint64_t Seed = 0;
  // Given run seeds (ascending, each once): each setting's runs are the runs of these seeds, in
  // this order, and Runs is their number. Empty: run seeds follow from Seed.
  std::vector<std::uint64_t> RunSeeds;
  bool Series = false;

  std::vector<TRunSettings> Settings() const;
  // The seed of run `run` of a setting.
  std::uint64_t RunSeed(const TRunSettings& settings, int run) const;
  // The options that make this sweep (or this shard of it) again, as one line:
  // "--agents 800 --centres ten ...".
  std::string OptionsText(TShard shard) const;
  std::string OptionsText() const;
};

// The lines a record file of this sweep (or of this shard of it) starts with, as the runner
// writes them: the sweep line with the program, the records' version and the sweep's options,
// the unit of the centre distance and, in CSV, the field names. Every front end that saves a
// sweep's records starts its file with these, so that the same sweep gives the same file.
std::string SweepRecordHeader(const TSweepSpec& spec, TShard shard, TRecordFormat format);

// One run of a sweep: its setting (an index into the sweep's settings) and its index there.
struct TRunTask {
  int Setting = 0;
  int Run = 0;
};

// The runs a shard of a sweep makes, in the sweep's order (setting, then run index).
class TSweepPlan {
 public:
  TSweepPlan(const TSweepSpec& spec, TShard shard = {});

  const TSweepSpec& Spec() const { return spec_; }
  const std::vector<TRunSettings>& Settings() const { return settings_; }
  // The number of runs in the shard, and the i-th of them.
  std::int64_t Count() const { return count_; }
  TRunTask Task(std::int64_t i) const;
  std::uint64_t SeedOf(const TRunTask& task) const;

 private:
  TSweepSpec spec_;
  TShard shard_;
  std::vector<TRunSettings> settings_;
  std::int64_t count_ = 0;
};

// A finished run as the sweep hands it on: which run it is, its record, and its records as text.
struct TRunOutcome {
  TRunTask Task;
  TRunRecord Record;
  std::string Text;
};

// How a sweep is made and where its runs go.
struct TSweepDriver {
  int Jobs = 1;
  TRecordFormat Format = TRecordFormat::Csv;
  // Called on the calling thread with every run, in the plan's order.
  std::function<void(const TRunOutcome&)> Take;
  // Called on the calling thread now and then while runs go on, with the runs finished so far.
  std::function<void(std::int64_t finished)> Tick;
  // Once set, no new run starts and RunSweep returns false as soon as the running ones end.
  const std::atomic<bool>* Stop = nullptr;
};

// Makes the run of a task of the plan, with its record, and writes its records into
// outcome.Text in `format` (reusing the text's memory): what one thread of RunSweep does for each
// run, and what a front end that makes runs elsewhere (a worker of the page) does for its own.
void MakeRunOutcome(const TSweepPlan& plan, TRecordFormat format, const TRunTask& task,
                    TRunOutcome& outcome);

// Makes the plan's runs on driver.Jobs threads, each run's records written by the thread that
// made it, and hands them on in order. At most a few runs per thread wait to be handed on, so
// memory stays bounded however long the sweep. Returns true when every run was handed on.
bool RunSweep(const TSweepPlan& plan, const TSweepDriver& driver);

}  // namespace segregation
