// Records of runs and steps: the field names and their order, and values that read back exactly.
#include <gtest/gtest.h>

#include <string>

#include "number_text.h"
#include "records.h"

namespace segregation {
namespace {

// Other programs read these names in this order; the first line names the records' version and
// the second the centre distance's unit.
TEST(RecordHeader, NamesTheSweepTheUnitThenTheFields) {
  const std::string sweep = SweepLine("segregation-batch 1.0", "--seed 7");
  EXPECT_EQ(sweep, "segregation-batch 1.0 records 3 --seed 7");
  // The second argument chooses records per step. With true, a single step column replaces stopped
  // and steps, and like_share_step1 is dropped.
  EXPECT_EQ(RecordHeader(TRecordFormat::Csv, false, sweep),
            "# segregation-batch 1.0 records 3 --seed 7\n"
            "# mean_centre_distance_unit: cells\n"
            "agents,centres,threshold_eighths,threshold_percent,run,seed,stopped,steps,satisfied,"
            "unsatisfied,like_share,mean_centre_distance,like_share_step1\n");
  EXPECT_EQ(RecordHeader(TRecordFormat::Csv, true, sweep),
            "# segregation-batch 1.0 records 3 --seed 7\n"
            "# mean_centre_distance_unit: cells\n"
            "agents,centres,threshold_eighths,threshold_percent,run,seed,step,satisfied,"
            "unsatisfied,like_share,mean_centre_distance\n");
  // Each JSON record names its own fields, so the header needs no column names and both comment
  // lines become one object.
  EXPECT_EQ(RecordHeader(TRecordFormat::Jsonl, false, sweep),
            "{\"sweep\":\"segregation-batch 1.0 records 3 --seed 7\","
            "\"mean_centre_distance_unit\":\"cells\"}\n");
}

// The seed is 2^53 - 1: up to there a reader that keeps numbers as doubles still gets each integer
// exactly. The last value, 0.1 + 0.2, needs 17 digits, so any rounding on the way out would show.
const TRunRecord AFinishedRun{
    9007199254740991, true, 124, {124, 800, 0, 78.3090783090783, 3.86375}, 0.1 + 0.2};

TEST(RunRecord, WritesEveryFieldInOrder) {
  std::string csv;
  // The flag true is written as "ten" and false as "middle", and 3 eighths also appear as 37.5
  // percent. The 3000 in the settings is not part of the record.
  AppendRunRecord(csv, TRecordFormat::Csv, {800, true, 3, 3000}, 7, AFinishedRun);
  EXPECT_EQ(csv,
            "800,ten,3,37.5,7,9007199254740991,true,124,800,0,78.3090783090783,3.86375,"
            "0.30000000000000004\n");
  std::string json;
  AppendRunRecord(json, TRecordFormat::Jsonl, {0, false, 8, 10}, 0,
                  {1, false, 10, {10, 0, 0, 0, 0}, 0});
  EXPECT_EQ(json,
            "{\"agents\":0,\"centres\":\"middle\",\"threshold_eighths\":8,"
            "\"threshold_percent\":100,\"run\":0,\"seed\":1,\"stopped\":false,\"steps\":10,"
            "\"satisfied\":0,\"unsatisfied\":0,\"like_share\":0,"
            "\"mean_centre_distance\":0,\"like_share_step1\":0}\n");
}

// Run number and seed come from the arguments 2 and 5, not from the step's record, so each line
// can be matched to its run without the others. One eighth gives 12.5 percent.
TEST(StepRecord, WritesTheRunKeysAndTheStep) {
  std::string csv;
  AppendStepRecord(csv, TRecordFormat::Csv, {1200, false, 1, 3000}, 2, 5,
                   {17, 1100, 100, 2.0 / 3, 12.25});
  EXPECT_EQ(csv, "1200,middle,1,12.5,2,5,17,1100,100,0.6666666666666666,12.25\n");
  std::string json;
  AppendStepRecord(json, TRecordFormat::Jsonl, {1200, false, 1, 3000}, 2, 5,
                   {17, 1100, 100, 2.0 / 3, 12.25});
  EXPECT_EQ(json,
            "{\"agents\":1200,\"centres\":\"middle\",\"threshold_eighths\":1,"
            "\"threshold_percent\":12.5,\"run\":2,\"seed\":5,\"step\":17,"
            "\"satisfied\":1100,\"unsatisfied\":100,\"like_share\":0.6666666666666666,"
            "\"mean_centre_distance\":12.25}\n");
}

TEST(RunRecord, RealsReadBackBitForBit) {
  for (const double value : {78.3090783090783, 0.1 + 0.2, 1.0 / 3, 99.99999999999999, 1e-7}) {
    std::string csv;
    TRunRecord run = AFinishedRun;
    run.Last.LikeShare = value;
    AppendRunRecord(csv, TRecordFormat::Csv, {800, true, 3, 3000}, 0, run);
    // Counts fields from the end of the line: the last comma stands before like_share_step1, the
    // one before it ends like_share. For "...,0,78.3090783090783,3.86375,0.30000000000000004" the
    // cut is "78.3090783090783". A column added after like_share would shift this.
    const std::size_t end = csv.rfind(',', csv.rfind(',') - 1);
    const std::size_t start = csv.rfind(',', end - 1) + 1;
    EXPECT_EQ(StrToFloat(csv.substr(start, end - start), "."), value) << csv;
  }
}

}  // namespace
}  // namespace segregation
