// Putting shard files together, and files that are never left half-written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "merge.h"
#include "output_file.h"
#include "records.h"
#include "scratch_folder.h"
#include "sweep.h"

namespace segregation {
namespace {

namespace fs = std::filesystem;

// A scratch folder, and sweeps and merges written into it.
class TScratch : public test::TScratchFolder {
 protected:
  // The file a (shard of a) sweep writes.
  static std::string SweepText(const TSweepSpec& spec, TShard shard, TRecordFormat format) {
    std::string text =
        RecordHeader(format, spec.Series, "segregation-batch test " + spec.OptionsText());
    TSweepDriver driver;
    driver.Jobs = 2;
    driver.Format = format;
    driver.Take = [&](const TRunOutcome& outcome) { text += outcome.Text; };
    RunSweep(TSweepPlan(spec, shard), driver);
    return text;
  }

  std::string Merge(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      paths.push_back(Path(name));
    }
    TOutputFile out(Path("merged"));
    MergeRecordFiles(paths, out);
    out.Commit();
    return Read(Path("merged"));
  }
};

using MergeRecords = TScratch;

TSweepSpec Spec(bool series) {
  TSweepSpec spec;
  spec.Agents = {50, 800};
  spec.TenCenters = {true, false};
  spec.ThresholdEighths = {3, 6};
  spec.Runs = 3;
  spec.MaxSteps = 15;
  spec.Seed = 5;
  spec.Series = series;
  return spec;
}

// Shards given in any order merge into the unsharded file, byte for byte.
TEST_F(MergeRecords, ShardsGiveTheUnshardedRecords) {
  for (const bool series : {false, true}) {
    for (const TRecordFormat format : {TRecordFormat::Csv, TRecordFormat::Jsonl}) {
      const TSweepSpec spec = Spec(series);
      for (int k = 0; k < 5; ++k) {
        WriteFile(Path("part" + std::to_string(k)), SweepText(spec, {k, 5}, format));
      }
      EXPECT_EQ(Merge({"part3", "part0", "part4", "part2", "part1"}),
                SweepText(spec, {0, 1}, format))
          << (series ? "series " : "runs ") << (format == TRecordFormat::Csv ? "csv" : "jsonl");
    }
  }
}

TEST_F(MergeRecords, RefusesFilesThatAreNotShardsOfOneSweep) {
  const TSweepSpec spec = Spec(false);
  WriteFile(Path("a"), SweepText(spec, {0, 2}, TRecordFormat::Csv));
  WriteFile(Path("b"), SweepText(spec, {1, 2}, TRecordFormat::Csv));
  TSweepSpec other = spec;
  other.Seed = 6;
  WriteFile(Path("other"), SweepText(other, {1, 2}, TRecordFormat::Csv));
  WriteFile(Path("json"), SweepText(spec, {1, 2}, TRecordFormat::Jsonl));
  const std::string text = SweepText(spec, {1, 2}, TRecordFormat::Csv);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line + "\n");
  }
  std::swap(lines[2], lines[3]);  // the first two records
  WriteFile(Path("swapped"), std::accumulate(lines.begin(), lines.end(), std::string()));
  WriteFile(Path("broken"), text.substr(0, text.size() - 20) + "\n");
  WriteFile(Path("plain"), "agents,centres\n1,ten\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"a", "other"}, "another sweep"},    {{"a", "json"}, "another sweep"},
      {{"a", "b", "a"}, "the same record"}, {{"a", "swapped"}, "out of the sweep's order"},
      {{"a", "broken"}, "is not a record"}, {{"plain"}, "not a record file"},
      {{"a", "missing"}, "cannot read"}};
  for (const auto& [names, message] : cases) {
    try {
      Merge(names);
      ADD_FAILURE() << "merged " << names.back();
    } catch (const TMergeError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(Path("merged"))) << names.back();
  }
  EXPECT_EQ(Merge({"b", "a"}), SweepText(spec, {0, 1}, TRecordFormat::Csv));
}

using OutputFile = TScratch;

TEST_F(OutputFile, IsWrittenBesideItsDestinationAndNamedWhenComplete) {
  const std::string path = Path("records.csv");
  {
    TOutputFile out(path);
    EXPECT_EQ(fs::path(out.WritingPath()).parent_path(), folder_);
    out.Write("half");
    std::fflush(out.Stream());
    EXPECT_FALSE(fs::exists(path)) << "not before it is complete";
    out.Write(" and whole\n");
    out.Commit();
  }
  EXPECT_EQ(Read(path), "half and whole\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"records.csv"});
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "the permissions a new file gets";
}

TEST_F(OutputFile, LeftUncommittedIsRemovedAndTheOldFileKept) {
  const std::string path = Path("records.csv");
  WriteFile(path, "old records\n");
  {
    TOutputFile out(path);
    out.Write("new records, half");
  }
  EXPECT_EQ(Read(path), "old records\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"records.csv"});
}

TEST_F(OutputFile, WritesInPlaceWhatIsNoRegularFile) {
  TOutputFile out("/dev/null");
  EXPECT_EQ(out.WritingPath(), "/dev/null");
  out.Write("nothing");
  EXPECT_NO_THROW(out.Commit());
}

TEST_F(OutputFile, RefusesADestinationItCannotWrite) {
  EXPECT_THROW(TOutputFile(Path("no/such/folder.csv")), TOutputError);
  EXPECT_THROW(TOutputFile(folder_.string()), TOutputError);
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace segregation
