// The status bar: the run's agent count, counts and measures, speed, state and seed.
#include "main_window_support.h"

#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace segregation {
namespace {

using test::LinesOf;
using test::MainWindowTest;

// --- The status bar ------------------------------------------------------------------------------

TEST_F(MainWindowTest, StatusBarShowsTheWorldsCountsAndMeasures) {
  EXPECT_TRUE(StatusShows(window->Lbl_similar, QString::fromUtf8("similar: \u2013")));
  for (const int steps : {1, 5, 30}) {
    StepThrough(steps);
    const TWorld& world = form->World();
    EXPECT_TRUE(StatusShows(window->Lbl_satisfied,
                            "satisfied: " + QString::number(world.SatisfiedCount())));
    EXPECT_EQ(window->Lbl_unsatisfied->text(),
              "unsatisfied: " + QString::number(world.UnsatisfiedCount()));
    EXPECT_EQ(window->Lbl_similar->text(),
              "similar: " + QLocale().toString(world.LikeShare(), 'f', 1) + " %");
    EXPECT_EQ(window->Lbl_distance->text(),
              "centre distance: " + QLocale().toString(world.MeanCenterDistance(), 'f', 2));
    EXPECT_GT(world.LikeShare(), 0);
  }
}

// The run's state beside its speed: paused by the user, or stopped by itself because a step found
// no agent unsatisfied; nothing while it runs. The seed beside it stays where it is.
TEST_F(MainWindowTest, StatusBarSaysWhetherTheRunIsPausedOrStoppedByItself) {
  const QLabel* seed = window->Lbl_seed;
  const auto seedAt = [seed] { return seed->geometry(); };
  EXPECT_TRUE(StatusShows(window->Lbl_speed, "speed: fastest (paused)"));
  const QRect paused = seedAt();
  window->A_startStop->trigger();
  EXPECT_TRUE(StatusShows(window->Lbl_speed, "speed: fastest"));
  EXPECT_EQ(seedAt(), paused);
  form->Edit_anzAg->setText("0");  // an empty population stops at its first step
  window->A_newSetup->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Running(); }, 5000));
  EXPECT_TRUE(StatusShows(window->Lbl_speed, "speed: fastest (stopped by itself)"));
  EXPECT_EQ(seedAt(), paused);
  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+5"));
  EXPECT_TRUE(StatusShows(window->Lbl_speed, "speed: 2 steps/s (stopped by itself)"));
  EXPECT_EQ(seedAt(), paused);
  // A stopped run resumed and paused again is paused, not stopped.
  window->A_startStop->trigger();
  window->A_startStop->trigger();
  EXPECT_TRUE(StatusShows(window->Lbl_speed, "speed: 2 steps/s (paused)"));
  // Step on a paused run that then finds nobody unsatisfied: stopped by itself.
  window->A_step->trigger();
  EXPECT_TRUE(StatusShows(window->Lbl_speed, "speed: 2 steps/s (stopped by itself)"));
}

struct TCountCase {
  const char* Typed;   // into the count field, as the form has always read it
  const char* Status;  // the count the run has
  const char* Exported;

  friend void PrintTo(const TCountCase& tested, std::ostream* out) { *out << tested.Typed; }
};

class CountSpelling : public MainWindowTest, public ::testing::WithParamInterface<TCountCase> {};

// A count the form reads in a spelling of its own is set up as it always was, and the status bar
// and the export give the number the run has, as the runner's --agents takes it.
TEST_P(CountSpelling, StatusBarAndExportGiveTheRunsNumber) {
  form->Edit_anzAg->setText(GetParam().Typed);
  window->A_newSetup->trigger();
  window->A_startStop->trigger();
  EXPECT_TRUE(StatusShows(window->Lbl_agents, GetParam().Status));
  window->A_step->trigger();
  dialogs.FilePath = folder.filePath("run.csv");
  window->A_exportData->trigger();
  const std::vector<std::string> lines = LinesOf(dialogs.FilePath);
  const auto agents = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("# agents: ", 0) == 0;
  });
  ASSERT_NE(agents, lines.end());
  EXPECT_EQ(*agents, GetParam().Exported);
  EXPECT_EQ(form->Edit_anzAg->text(), GetParam().Typed);  // the field keeps what was typed
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CountSpelling,
    ::testing::Values(TCountCase{"800", "800 agents", "# agents: 800"},
                      TCountCase{"-5", "0 agents", "# agents: 0"},
                      TCountCase{"0x10", "16 agents", "# agents: 16"},
                      TCountCase{"$1F", "31 agents", "# agents: 31"},
                      TCountCase{" 12", "12 agents", "# agents: 12"},
                      TCountCase{"+1", "1 agent", "# agents: 1"}),
    [](const auto& tested) { return "Case" + std::to_string(tested.index); });

}  // namespace
}  // namespace segregation
