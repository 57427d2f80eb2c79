// Sweeps: which runs a shard makes, their seeds, and the same records on any number of threads.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "records.h"
#include "sweep.h"

namespace segregation {
namespace {

TSweepSpec SmallSweep() {
  TSweepSpec spec;
  spec.Agents = {100, 800};
  spec.TenCenters = {true, false};
  spec.ThresholdEighths = {3, 8};
  spec.Runs = 3;
  spec.MaxSteps = 40;
  spec.Seed = 77;
  return spec;
}

TEST(SweepSpec, SettingsGoByCentresThenAgentsThenThreshold) {
  const std::vector<TRunSettings> settings = SmallSweep().Settings();
  std::vector<std::tuple<bool, int, int>> order;
  for (const TRunSettings& s : settings) {
    order.emplace_back(s.TenCenters, s.Agents, s.ThresholdEighths);
  }
  EXPECT_EQ(order, (std::vector<std::tuple<bool, int, int>>{{true, 100, 3},
                                                            {true, 100, 8},
                                                            {true, 800, 3},
                                                            {true, 800, 8},
                                                            {false, 100, 3},
                                                            {false, 100, 8},
                                                            {false, 800, 3},
                                                            {false, 800, 8}}));
}

// Every run of the sweep is in exactly one shard, and each shard keeps the sweep's order.
TEST(SweepPlan, ShardsSplitTheRunsWithoutGapOrOverlap) {
  const TSweepSpec spec = SmallSweep();  // 8 settings x 3 runs
  for (const int count : {1, 2, 3, 4, 5, 24, 30}) {
    std::multiset<std::pair<int, int>> seen;
    for (int index = 0; index < count; ++index) {
      const TSweepPlan plan(spec, {index, count});
      EXPECT_LE(plan.Count(), (24 + count - 1) / count);
      EXPECT_GE(plan.Count(), 24 / count);
      std::pair<int, int> previous{-1, -1};
      for (std::int64_t i = 0; i < plan.Count(); ++i) {
        const TRunTask task = plan.Task(i);
        ASSERT_LT(previous, std::make_pair(task.Setting, task.Run));
        previous = {task.Setting, task.Run};
        seen.insert(previous);
      }
    }
    ASSERT_EQ(seen.size(), 24u) << count << " shards";
    const std::set<std::pair<int, int>> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), 24u) << count << " shards";
  }
}

TEST(SweepPlan, ARunsSeedFollowsFromTheSweepSeedItsSettingAndIndex) {
  const TSweepSpec spec = SmallSweep();
  const TSweepPlan plan(spec);
  const TSweepPlan shard(spec, {1, 2});
  const TRunTask task = shard.Task(2);  // the sweep's run 5: setting 1, run 2
  EXPECT_EQ(task.Setting, 1);
  EXPECT_EQ(task.Run, 2);
  EXPECT_EQ(shard.SeedOf(task), RunSeedOf(77, plan.Settings()[1], 2));
  EXPECT_EQ(plan.SeedOf(task), shard.SeedOf(task));
}

struct TTaken {
  std::vector<std::pair<int, int>> Tasks;
  std::string Text;
  std::vector<TRunRecord> Records;
};

TTaken Sweep(const TSweepSpec& spec, int jobs, TRecordFormat format = TRecordFormat::Csv) {
  TTaken taken;
  TSweepDriver driver;
  driver.Jobs = jobs;
  driver.Format = format;
  driver.Take = [&](const TRunOutcome& outcome) {
    taken.Tasks.emplace_back(outcome.Task.Setting, outcome.Task.Run);
    taken.Text += outcome.Text;
    taken.Records.push_back(outcome.Record);
  };
  EXPECT_TRUE(RunSweep(TSweepPlan(spec), driver));
  return taken;
}

// Each record is the run MakeRun makes with the run's seed (which is the window's run of that
// seed), handed on in the sweep's order whatever the number of threads.
TEST(RunSweep, GivesTheSameRecordsInOrderOnAnyNumberOfThreads) {
  const TSweepSpec spec = SmallSweep();
  const TTaken one = Sweep(spec, 1);
  const TSweepPlan plan(spec);
  ASSERT_EQ(one.Tasks.size(), 24u);
  std::string expected;
  for (std::int64_t i = 0; i < plan.Count(); ++i) {
    const TRunTask task = plan.Task(i);
    EXPECT_EQ(one.Tasks[static_cast<std::size_t>(i)], std::make_pair(task.Setting, task.Run));
    const TRunSettings& settings = plan.Settings()[static_cast<std::size_t>(task.Setting)];
    TRunSettings seeded = settings;
    seeded.Seed = plan.SeedOf(task);
    AppendRunRecord(expected, TRecordFormat::Csv, settings, task.Run,
                    MakeRun(seeded, spec.MaxSteps));
  }
  EXPECT_EQ(one.Text, expected);
  for (const int jobs : {2, 3, 7}) {
    EXPECT_EQ(Sweep(spec, jobs).Text, one.Text) << jobs << " threads";
  }
}

// A step record per step of each run, the run's last step agreeing with its run record.
TEST(RunSweep, SeriesHaveARecordPerStep) {
  TSweepSpec spec = SmallSweep();
  spec.Series = true;
  spec.Agents = {800};
  spec.TenCenters = {true};
  const TTaken taken = Sweep(spec, 2);
  std::size_t lines = 0;
  for (const TRunRecord& run : taken.Records) {
    lines += static_cast<std::size_t>(run.Steps);
  }
  EXPECT_EQ(static_cast<std::size_t>(std::count(taken.Text.begin(), taken.Text.end(), '\n')),
            lines);
  std::string first;
  AppendStepRecord(first, TRecordFormat::Csv, {800, true, 3, 40}, 0, taken.Records[0].Seed,
                   {1, 0, 0, taken.Records[0].FirstLikeShare, 0});
  EXPECT_EQ(taken.Text.substr(0, first.find(",1,") + 3), first.substr(0, first.find(",1,") + 3));
  EXPECT_EQ(Sweep(spec, 1).Text, taken.Text);
}

// Asked to stop, the sweep starts no new run and says it did not finish.
TEST(RunSweep, StopsWhenAsked) {
  TSweepSpec spec = SmallSweep();
  spec.Runs = 50;
  std::atomic<bool> stop{false};
  int taken = 0;
  TSweepDriver driver;
  driver.Jobs = 2;
  driver.Stop = &stop;
  driver.Take = [&](const TRunOutcome&) {
    if (++taken == 5) {
      stop = true;
    }
  };
  EXPECT_FALSE(RunSweep(TSweepPlan(spec), driver));
  EXPECT_EQ(taken, 5);
}

}  // namespace
}  // namespace segregation
