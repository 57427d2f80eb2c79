// Putting shard files together, and files that are never left half-written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
#include "file_calls.h"
#include "sweep.h"

namespace segregation {
namespace {

namespace fs = std::filesystem;

// A scratch folder, and sweeps and merges written into it.
class TScratch : public test::TScratchFolder {
 protected:
  // The file a (shard of a) sweep writes.
  static std::string SweepText(const TSweepSpec& spec, TShard shard, TRecordFormat format) {
    // The options text names the shard, so the header tells a merge which part of which sweep the
    // file holds.
    std::string text = RecordHeader(format, spec.Series,
                                    SweepLine("segregation-batch 1.0", spec.OptionsText(shard)));
    TSweepDriver driver;
    driver.Jobs = 2;
    driver.Format = format;
    // The append neither sorts nor locks, so the text is a proper record file only if outcomes
    // arrive one at a time and in the sweep's order, whichever of the two jobs finishes first. The
    // comparisons byte for byte rest on this.
    driver.Take = [&](const TRunOutcome& outcome) { text += outcome.Text; };
    RunSweep(TSweepPlan(spec, shard), driver);
    return text;
  }

  // Merges the files of these names in the scratch folder, which messages name as given.
  std::string Merge(const std::vector<std::string>& names) {
    // The working folder belongs to the whole process, so it must be put back on both ways out of
    // this method. It is changed so that messages show 'p0' rather than a scratch path that
    // differs from run to run.
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    try {
      // Declared inside the try block, so that on a refusal its destructor runs before the handler
      // moves back to the old folder. Its name is relative, and cleaning up must still happen in
      // the scratch folder.
      TOutputFile out("merged");
      MergeRecordFiles(names, out);
      out.Commit();
    } catch (...) {
      fs::current_path(before);
      throw;
    }
    fs::current_path(before);
    return Read(Path("merged"));
  }
};

using MergeRecords = TScratch;

// Two agent counts, two centre modes and two thresholds make 8 settings, and 3 runs of each make
// 24 runs. The threshold changes fastest between settings, then the agent count, then the centre
// mode; the line numbers and settings expected in the refusals below follow from that order.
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
      // 24 runs do not divide by 5: shards 0 to 3 hold five runs and shard 4 holds four, so the
      // merge must also cope with shards of unequal length.
      for (int k = 0; k < 5; ++k) {
        WriteFile(Path("part" + std::to_string(k)), SweepText(spec, {k, 5}, format));
      }
      EXPECT_EQ(Merge({"part3", "part0", "part4", "part2", "part1"}),
                SweepText(spec, {0, 1}, format))
          << (series ? "series " : "runs ") << (format == TRecordFormat::Csv ? "csv" : "jsonl");
    }
  }
}

// Gives every line its newline back, so that Joined(Lines(text)) is the text again provided that
// it ended in a newline. Edits can then drop, copy or cut whole lines without touching their
// neighbours.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line + "\n");
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  return std::accumulate(lines.begin(), lines.end(), std::string());
}

// A merge refused: the files given, and what the message must say, file and line first.
struct TMergeRefusal {
  std::vector<std::string> Files;
  // A part of the message, looked up with find, so a case may leave out details such as the seed
  // that was expected.
  std::string Says;
};

// Every refusal names the file and the line (or the shard missing), and leaves no file.
TEST_F(MergeRecords, RefusesWhatIsNotTheShardsOfOneSweepNamingFileAndLine) {
  const TSweepSpec spec = Spec(false);
  const auto part = [&](int k, TRecordFormat format = TRecordFormat::Csv) {
    return SweepText(spec, {k, 3}, format);
  };
  for (int k = 0; k < 3; ++k) {
    WriteFile(Path("p" + std::to_string(k)), part(k));
  }
  TSweepSpec other = spec;
  other.Seed = 6;
  WriteFile(Path("other"), SweepText(other, {1, 3}, TRecordFormat::Csv));
  WriteFile(Path("halves"), SweepText(spec, {1, 2}, TRecordFormat::Csv));
  WriteFile(Path("json"), part(1, TRecordFormat::Jsonl));
  // Shard 1 of 3 holds runs 1, 4, 7 and so on up to 22 of the sweep, counted from 0. With 3 runs a
  // setting, each is run 1 of its setting: l[3] is run 1 of the first setting, l[4] of the second,
  // and l[10] is the last line. An index here is one less than the line number in a message.
  std::vector<std::string> lines = Lines(part(1));
  // Lines 1 to 3 are the header; records from line 4.
  auto edited = [&](const std::string& name, auto edit) {
    // Each edit works on its own copy, so every file differs from the good shard by one change
    // alone.
    std::vector<std::string> copy = lines;
    edit(copy);
    WriteFile(Path(name), Joined(copy));
  };
  edited("swapped", [](auto& l) { std::swap(l[4], l[5]); });
  edited("repeated", [](auto& l) { l.insert(l.begin() + 6, l[5]); });
  edited("gap", [](auto& l) { l.erase(l.begin() + 5); });
  edited("short", [](auto& l) { l.pop_back(); });
  // Nine characters off the end take the newline and part of the last record, unlike "short",
  // which loses a whole line and still ends cleanly.
  edited("cut", [](auto& l) { l.back().resize(l.back().size() - 9); });
  edited("seed", [](auto& l) {  // the sixth field
    std::size_t at = 0;
    // Stepping past five commas leaves `at` on the first character of the sixth field, and the
    // replacement runs up to the next comma, so the other fields keep their places.
    for (int comma = 0; comma < 5; ++comma) {
      at = l[4].find(',', at) + 1;
    }
    l[4].replace(at, l[4].find(',', at) - at, "12345");
  });
  // The header's " records 3" is 10 characters long. Without it the file counts as format 1, the
  // one whose header names no format.
  edited("version1", [](auto& l) { l[0].replace(l[0].find(" records 3"), 10, ""); });
  edited("version2", [](auto& l) { l[0].replace(l[0].find(" records 3"), 10, " records 2"); });
  edited("pixels", [](auto& l) { l[1] = "# mean_centre_distance_unit: pixels\n"; });
  edited("names", [](auto& l) { l[2].replace(l[2].find("seed"), 4, "sead"); });
  edited("field", [](auto& l) { l[6].replace(l[6].find(",ten,"), 5, ",tan,"); });
  // The escape sequence checks that text taken from a file is shown as \x1B in the message and not
  // sent raw to the terminal.
  edited("version", [](auto& l) { l[0].replace(l[0].find("1.0"), 3, "1.1\x1b[2J"); });
  edited("options", [](auto& l) { l[0].replace(l[0].find("--runs 3"), 8, "--runs 03"); });
  WriteFile(Path("plain"), "agents,centres\n1,ten\n");
  WriteFile(Path("empty"), "");

  // Most cases put the changed file between the good p0 and p2 in place of p1, so that the change
  // is the only thing to refuse. The first file given is the one that the others are compared
  // with.
  const std::vector<TMergeRefusal> cases = {
      {{"p0", "other", "p2"}, "'other' line 1: a shard of another sweep than 'p0'"},
      {{"p0", "halves", "p2"}, "'halves' line 1: shard 1/2 of a sweep split in 2, but 'p0'"},
      {{"p0", "p1", "p1", "p2"}, "'p1' line 1: shard 1/3 again, as in 'p1'"},
      {{"p0", "p2"}, "shard 1/3 is missing"},
      {{"p0", "json", "p2"}, "'json' line 1: JSON lines, but 'p0' is CSV"},
      {{"p0", "swapped", "p2"},
       "'swapped' line 5: run 1 of centres ten, 800 agents, threshold 3/8 where run 1 of "
       "centres ten, 50 agents, threshold 6/8 belongs: its records are missing or out of the "
       "sweep's order"},
      {{"p0", "repeated", "p2"}, "'repeated' line 7 repeats the record of line 6"},
      {{"p0", "gap", "p2"},
       "'gap' line 6: run 1 of centres ten, 800 agents, threshold 6/8 where run 1 of centres "
       "ten, 800 agents, threshold 3/8 belongs"},
      {{"p0", "short", "p2"}, "'short' ends at line "},
      {{"p0", "cut", "p2"}, "is cut short: the file ends inside it"},
      {{"p0", "seed", "p2"}, "'seed' line 5: seed 12345 is not the seed "},
      {{"p0", "version1", "p2"}, "'version1' line 1: records of format 1"},
      {{"p0", "version2", "p2"}, "'version2' line 1: records 2; this merge reads records 3 only"},
      {{"p0", "pixels", "p2"}, "'pixels' line 2: expected '# mean_centre_distance_unit: cells'"},
      {{"p0", "names", "p2"}, "'names' line 3: 'sead' is not a field"},
      {{"p0", "field", "p2"}, "'field' line 7: 'centres' holds 'tan'"},
      {{"p0", "version", "p2"},
       "'version' line 1: written by segregation-batch 1.1\\x1B[2J, 'p0' by segregation-batch "
       "1.0"},
      {{"p0", "options", "p2"}, "'options' line 1: not the options of a sweep"},
      {{"p0", "p1", "p2", "p0"}, "'p0' line 1: shard 0/3 again, as in 'p0'"},
      {{"plain"}, "'plain' is not a record file of segregation-batch"},
      {{"empty"}, "'empty' is not a record file of segregation-batch: it is empty"},
      {{"p0", "p1", "missing"}, "cannot read '"},
  };
  for (const auto& [names, says] : cases) {
    try {
      Merge(names);
      // Names the second file, which is the changed one in most cases; for a list of one file, 1 %
      // 1 is 0 and the first is named.
      ADD_FAILURE() << "merged " << names[1 % names.size()];
    } catch (const TMergeError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(says), std::string::npos) << message << "\n  expected: " << says;
    }
    // The throw comes before Commit, so no file may have taken the name. This also keeps one case
    // from leaving a result for the next.
    EXPECT_FALSE(fs::exists(Path("merged"))) << names.back();
  }
  // The good shards still merge after all the refusals, which shows that the cases failed by their
  // changed files and not by p0, p1 or p2.
  EXPECT_EQ(Merge({"p2", "p1", "p0"}), SweepText(spec, {0, 1}, TRecordFormat::Csv));
}

// Step records: a run's steps follow each other from 1 and end where the run stopped or at the
// step limit; a file that lost a run's last steps is refused.
TEST_F(MergeRecords, RefusesARunWhoseLastStepsAreMissing) {
  TSweepSpec spec = Spec(true);
  spec.Agents = {800};
  spec.ThresholdEighths = {8};  // never stops: every run has 15 steps
  WriteFile(Path("a"), SweepText(spec, {0, 2}, TRecordFormat::Jsonl));
  std::vector<std::string> lines = Lines(SweepText(spec, {1, 2}, TRecordFormat::Jsonl));
  // JSON lines have one header line, so step n of the shard's first run is at lines[n]. The check
  // guards the erase below against a changed layout.
  ASSERT_NE(lines[15].find("\"step\":15,"), std::string::npos) << lines[15];
  lines.erase(lines.begin() + 15);  // the last step of the shard's first run
  WriteFile(Path("b"), Joined(lines));
  try {
    Merge({"a", "b"});
    ADD_FAILURE() << "merged";
  } catch (const TMergeError& error) {
    EXPECT_STREQ(error.what(),
                 "'b' line 15: run 1 of centres ten, 800 agents, threshold 8/8 ends at step 14, "
                 "neither stopped nor at --max-steps 15: its later steps are missing");
  }
  lines = Lines(SweepText(spec, {1, 2}, TRecordFormat::Jsonl));
  lines.erase(lines.begin() + 3);  // step 3
  WriteFile(Path("b"), Joined(lines));
  try {
    Merge({"a", "b"});
    ADD_FAILURE() << "merged";
  } catch (const TMergeError& error) {
    EXPECT_STREQ(error.what(),
                 "'b' line 4: step 4 where step 3 of run 1 of centres ten, 800 agents, threshold "
                 "8/8 belongs");
  }
}

// Merge reads fields by their names in the header, wherever they stand.
TEST_F(MergeRecords, ReadsFieldsByTheirNames) {
  const TSweepSpec spec = Spec(false);
  const auto swapColumns = [](const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    // The first two lines are the sweep's line and the unit, which have no columns. The line of
    // field names at index 2 is swapped along with the records, for example "50,ten,3" to
    // "ten,50,3", so names and values still agree.
    for (std::size_t i = 2; i < lines.size(); ++i) {
      // agents,centres,... to centres,agents,...
      std::string& line = lines[i];
      const std::size_t first = line.find(',');
      const std::size_t second = line.find(',', first + 1);
      line = line.substr(first + 1, second - first - 1) + "," + line.substr(0, first) +
             line.substr(second);
    }
    return Joined(lines);
  };
  WriteFile(Path("a"), swapColumns(SweepText(spec, {0, 2}, TRecordFormat::Csv)));
  WriteFile(Path("b"), swapColumns(SweepText(spec, {1, 2}, TRecordFormat::Csv)));
  // The merged file keeps the column order of its shards instead of going back to the usual one.
  EXPECT_EQ(Merge({"b", "a"}), swapColumns(SweepText(spec, {0, 1}, TRecordFormat::Csv)));
}

using OutputFile = TScratch;

// The records are stored (fsync) before they take their name; records that cannot be stored are
// a failure that names the file, and an older file of that name is left as it was.
TEST_F(OutputFile, IsStoredBeforeItIsNamedAndAFailedStoringIsAFailure) {
  const std::string path = Path("records.csv");
  WriteFile(path, "old records\n");
  test::TFileCallsUnderTest calls;
  calls.NoteStoringAndRenaming();
  {
    TOutputFile out(path);
    out.Write("new records\n");
    out.Commit();
  }
  // The order matters: a rename before the fsync could leave the name on records that a crash then
  // loses.
  EXPECT_EQ(calls.Noted(), (std::vector<std::string>{"fsync", "rename"}));
  EXPECT_EQ(Read(path), "new records\n");

  calls.FailStoring(EIO);
  TOutputFile out(path);
  out.Write("newer records\n");
  try {
    out.Commit();
    ADD_FAILURE() << "committed records that were not stored";
  } catch (const TOutputError& error) {
    EXPECT_EQ(std::string(error.what()), "'" + path + "': Input/output error");
  }
  EXPECT_EQ(Read(path), "new records\n");
  // The second output is still alive here, so its unfinished file was removed by the failed Commit
  // and not by the destructor.
  EXPECT_EQ(Entries(), std::vector<std::string>{"records.csv"});
}

TEST_F(OutputFile, IsWrittenBesideItsDestinationAndNamedWhenComplete) {
  const std::string path = Path("records.csv");
  {
    TOutputFile out(path);
    // An ASSERT, because front() below needs an entry. The unfinished file stands in the same
    // folder since a rename cannot cross file systems.
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries().front().rfind(".records.csv.", 0), 0u) << "a hidden name beside it";
    out.Write("half");
    EXPECT_FALSE(fs::exists(path)) << "not before it is complete";
    out.Write(" and whole\n");
    out.Commit();
  }
  EXPECT_EQ(Read(path), "half and whole\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"records.csv"});
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022, the file must have 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "the permissions a new file gets";
}

TEST_F(OutputFile, LeftUncommittedIsRemovedAndTheOldFileKept) {
  const std::string path = Path("records.csv");
  WriteFile(path, "old records\n");
  {
    // Leaving the scope without Commit is what gives the output up: the destructor removes the
    // unfinished file.
    TOutputFile out(path);
    out.Write("new records, half");
  }
  EXPECT_EQ(Read(path), "old records\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"records.csv"});
}

// Only a regular file is replaced; the message says what the destination is instead.
TEST_F(OutputFile, RefusesADestinationItCannotWriteSayingWhatItIs) {
  // Opening a pipe for writing normally waits for a reader, and there is none here, so the refusal
  // has to come without such an open or the test would hang.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const std::vector<std::pair<std::string, std::string>> refused = {
      {Path("no/such/folder.csv"), "No such file or directory"},
      {folder_.string(), "it is a folder"},
      {"/dev/null", "it is a device"},
      {Path("pipe"), "it is a pipe"},
  };
  for (const auto& [path, reason] : refused) {
    try {
      TOutputFile out(path);
      ADD_FAILURE() << path << " was not refused";
    } catch (const TOutputError& error) {
      EXPECT_EQ(error.what(), "'" + path + "': " + reason);
    }
  }
  // The refusals happen in the constructor and leave no unfinished file behind; the pipe itself is
  // still there.
  EXPECT_EQ(Entries(), std::vector<std::string>{"pipe"});
}

}  // namespace
}  // namespace segregation
