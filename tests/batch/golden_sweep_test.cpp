// The golden sweep: the records of one small sweep of several settings, as the runner writes
// them for a given sweep seed, kept in tests/golden/sweep and compared byte for byte. They pin
// which seed each run gets from the sweep's seed, its setting and its index, and so which runs
// `--seed S` makes: a change here means that the same command gives other runs than before and
// that old shards no longer merge with new ones.
//
// SEGREGATION_WRITE_GOLDEN=1 in the environment of this test program writes the files anew from
// the program as it is (a deliberate act: the records' format version goes up with it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "batch_program.h"

namespace segregation {
namespace {

using test::BatchProgram;
using test::TFinished;

// Both centre modes, an empty grid (which stops at its first step) and 800 agents, the lowest
// threshold (some runs stop within the steps) and the highest (none does), two runs of each.
const std::vector<std::string> GoldenSweep = {
    "--agents", "0,800",       "--threshold", "0,8",    "--centres", "both",   "--runs",
    "2",        "--max-steps", "40",          "--seed", "20261219",  "--quiet"};

struct TGoldenSweep {
  const char* Name;
  const char* File;
  std::vector<std::string> Options;  // beyond the golden sweep's
};

void PrintTo(const TGoldenSweep& sweep, std::ostream* out) {
  *out << sweep.File;
}

bool WritingGolden() {
  const char* value = std::getenv("SEGREGATION_WRITE_GOLDEN");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

class GoldenSweepFile : public BatchProgram, public ::testing::WithParamInterface<TGoldenSweep> {};

TEST_P(GoldenSweepFile, IsWrittenByteForByte) {
  std::vector<std::string> arguments = GoldenSweep;
  arguments.insert(arguments.end(), GetParam().Options.begin(), GetParam().Options.end());
  const TFinished made = Run(arguments);
  ASSERT_EQ(made.Status, 0) << made.Err;
  const std::string path = std::string(SEGREGATION_GOLDEN_SWEEP_DIR) + "/" + GetParam().File;
  if (WritingGolden()) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << made.Out;
    out.close();
    ASSERT_TRUE(out) << "could not write " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path << " is missing (SEGREGATION_WRITE_GOLDEN=1 writes it)";
  const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (kept == made.Out) {
    return;
  }
  // Name the first line that differs rather than show two files.
  std::istringstream keptLines(kept);
  std::istringstream madeLines(made.Out);
  std::string keptLine;
  std::string madeLine;
  int line = 1;
  while (std::getline(keptLines, keptLine) && std::getline(madeLines, madeLine) &&
         keptLine == madeLine) {
    ++line;
  }
  ADD_FAILURE() << "the sweep's records differ from " << path << " at line " << line
                << "\n  kept: " << keptLine << "\n  made: " << madeLine;
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, GoldenSweepFile,
    ::testing::Values(
        TGoldenSweep{"Csv", "sweep-seed-20261219.csv", {}},
        TGoldenSweep{"Jsonl", "sweep-seed-20261219.jsonl", {"--format", "jsonl"}},
        TGoldenSweep{"SeriesCsv", "sweep-seed-20261219-series.csv", {"--series"}},
        TGoldenSweep{
            "SeriesJsonl", "sweep-seed-20261219-series.jsonl", {"--series", "--format", "jsonl"}},
        TGoldenSweep{"ShardCsv", "sweep-seed-20261219-shard-1-3.csv", {"--shard", "1/3"}}),
    [](const ::testing::TestParamInfo<TGoldenSweep>& sweep) { return sweep.param.Name; });

// The golden shard is the unsharded file's records of every third run from the second on.
TEST_F(BatchProgram, TheGoldenShardHoldsEveryThirdRunOfTheGoldenSweep) {
  const auto lines = [](const std::string& file) {
    std::ifstream in(std::string(SEGREGATION_GOLDEN_SWEEP_DIR) + "/" + file);
    std::vector<std::string> read;
    for (std::string line; std::getline(in, line);) {
      read.push_back(line);
    }
    return read;
  };
  const std::vector<std::string> whole = lines("sweep-seed-20261219.csv");
  const std::vector<std::string> shard = lines("sweep-seed-20261219-shard-1-3.csv");
  ASSERT_EQ(whole.size(), 3u + 16);
  std::vector<std::string> expected = {whole[0] + " --shard 1/3", whole[1], whole[2]};
  for (std::size_t run = 1; run < 16; run += 3) {
    expected.push_back(whole[3 + run]);
  }
  EXPECT_EQ(shard, expected);
}

}  // namespace
}  // namespace segregation
