// Golden runs: seeded runs kept as files in the repository, compared byte for byte. A seed kept in
// a notebook must give the same run in every version; a change that alters one of these runs
// changes what the program does with every seed.
//
// SEGREGATION_WRITE_GOLDEN=1 in the environment of this test program writes the files anew from
// the code as it is (a deliberate act: the records' format version goes up with it).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "experiment.h"
#include "run_export.h"
#include "world.h"

namespace segregation {
namespace {

constexpr int GoldenMaxSteps = 200;

struct TGoldenCase {
  int Agents;
  bool TenCenters;
  int ThresholdEighths;
  std::uint64_t Seed;
};

TRunSettings SettingsOf(const TGoldenCase& c) {
  TRunSettings settings;
  settings.Agents = c.Agents;
  settings.TenCenters = c.TenCenters;
  settings.ThresholdEighths = c.ThresholdEighths;
  settings.Seed = c.Seed;
  return settings;
}

// The file's name: agents, centre mode, threshold and seed, e.g. "800-ten-3-seed-20261216.csv".
std::string FileNameOf(const TGoldenCase& c) {
  return std::to_string(c.Agents) + "-" + std::string(CentresName(c.TenCenters)) + "-" +
         std::to_string(c.ThresholdEighths) + "-seed-" + std::to_string(c.Seed) + ".csv";
}

void PrintTo(const TGoldenCase& c, std::ostream* os) { *os << FileNameOf(c); }

// FNV-1a over 32-bit values.
class THash {
 public:
  void Add(std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int byte = 0; byte < 4; ++byte) {
      state_ = (state_ ^ (bits & 0xFFu)) * 0x100000001B3ULL;
      bits >>= 8;
    }
  }
  std::uint64_t Value() const { return state_; }

 private:
  std::uint64_t state_ = 0xCBF29CE484222325ULL;
};

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// What the last step leaves beyond its counts, so that a draw that moves no count still shows:
// a hash of every agent's cell, kind and last drawn step (StepX, StepY), the first agent's of
// these in plain, and the source's next draw.
std::string EndStateLine(TWorld& world) {
  THash agents;
  for (const TAgent& agent : world.Agents()) {
    agents.Add(agent.Column);
    agents.Add(agent.Row);
    agents.Add(agent.Kind);
    agents.Add(agent.StepX);
    agents.Add(agent.StepY);
  }
  const TAgent& first = world.Agents().front();
  const std::uint32_t nextDraw = world.Random().Below(1000000000u);
  return "# after step " + std::to_string(world.StepCount()) + ": agents " + Hex(agents.Value()) +
         ", agent 0 at " + std::to_string(first.Column) + "," + std::to_string(first.Row) +
         " kind " + std::to_string(first.Kind) + " step " + std::to_string(first.StepX) + "," +
         std::to_string(first.StepY) + ", next draw " + std::to_string(nextDraw) + "\n";
}

// The run of a case as its file holds it: the export text of the run's steps from MakeRun, then
// the line of the end state of the same run driven step by step on a world, as the window drives
// it (whose steps must be MakeRun's).
std::string GoldenText(const TGoldenCase& c) {
  const TRunSettings settings = SettingsOf(c);
  std::vector<TStepRecord> steps;
  const TRunRecord run =
      MakeRun(settings, GoldenMaxSteps, [&](const TStepRecord& step) { steps.push_back(step); });

  TWorld world(StandardColumns, StandardRows);
  world.NewRun(settings);
  std::vector<TStepRecord> worldSteps;
  while (world.Running() && world.StepCount() < GoldenMaxSteps) {
    worldSteps.push_back(world.Step());
  }
  EXPECT_EQ(RunDataText(settings, c.Seed, worldSteps, false),
            RunDataText(settings, c.Seed, steps, false))
      << "the world driven step by step left MakeRun's run";
  EXPECT_EQ(run.Steps, world.StepCount());

  return RunDataText(settings, c.Seed, steps, false) + EndStateLine(world);
}

std::string GoldenPath(const TGoldenCase& c) {
  return std::string(SEGREGATION_GOLDEN_DIR) + "/" + FileNameOf(c);
}

bool WritingGolden() {
  const char* value = std::getenv("SEGREGATION_WRITE_GOLDEN");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

class GoldenRun : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(GoldenRun, GivesItsFileByteForByte) {
  const TGoldenCase& c = GetParam();
  const std::string text = GoldenText(c);
  const std::string path = GoldenPath(c);
  if (WritingGolden()) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    ASSERT_TRUE(out) << "could not write " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path << " is missing (SEGREGATION_WRITE_GOLDEN=1 writes it)";
  const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (kept == text) {
    return;
  }
  // Name the first line that differs, rather than two texts of some hundred lines.
  std::istringstream keptLines(kept);
  std::istringstream madeLines(text);
  std::string keptLine;
  std::string madeLine;
  for (int line = 1;; ++line) {
    const bool hasKept = static_cast<bool>(std::getline(keptLines, keptLine));
    const bool hasMade = static_cast<bool>(std::getline(madeLines, madeLine));
    if (!hasKept && !hasMade) {
      break;
    }
    if (!hasKept || !hasMade || keptLine != madeLine) {
      ADD_FAILURE() << "the seeded run differs from " << path << " at line " << line
                    << "\n  kept: " << (hasKept ? keptLine : "(end of file)")
                    << "\n  made: " << (hasMade ? madeLine : "(end of run)");
      return;
    }
  }
  ADD_FAILURE() << "the seeded run differs from " << path << " (line ends)";
}

// Both centre modes; thresholds from the lowest that moves anyone to 8/8, which no run meets;
// the window's default count and a crowded grid.
INSTANTIATE_TEST_SUITE_P(
    Runs, GoldenRun,
    ::testing::Values(TGoldenCase{800, true, 2, 1}, TGoldenCase{800, true, 3, 20261216},
                      TGoldenCase{800, true, 5, 7}, TGoldenCase{800, true, 8, 9007199254740991},
                      TGoldenCase{800, false, 2, 42}, TGoldenCase{800, false, 3, 0},
                      TGoldenCase{800, false, 5, 123456789}, TGoldenCase{800, false, 8, 99},
                      TGoldenCase{1400, true, 3, 5}, TGoldenCase{1400, false, 5, 31337}),
    [](const ::testing::TestParamInfo<TGoldenCase>& runCase) {
      std::string name = FileNameOf(runCase.param);
      name = name.substr(0, name.size() - 4);
      for (char& ch : name) {
        if (ch == '-') {
          ch = '_';
        }
      }
      return name;
    });

}  // namespace
}  // namespace segregation
