// Seeds: a run set up with a seed is the runner's run of that seed, Repeat This Run and Setup
// with Seed, a seed refused, a fresh seed at every setup.
#include "main_window_support.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "experiment.h"

namespace segregation {
namespace {

using test::ExpectErrorBox;
using test::LinesOf;
using test::MainWindowTest;
using test::SameRecords;

// --- Seeds ---------------------------------------------------------------------------------------

struct TSeedCase {
  const char* Name;
  bool Typed;  // a seed typed into "Setup with Seed...", else "Repeat This Run"
  bool TenCenters;
  int ThresholdKeys;  // presses of the track bar's right arrow from 3/8
  const char* Agents;

  friend void PrintTo(const TSeedCase& tested, std::ostream* out) { *out << tested.Name; }
};

class SameSeed : public MainWindowTest, public ::testing::WithParamInterface<TSeedCase> {};

// A run set up with a seed is, step for step, the experiments runner's run of that seed.
TEST_P(SameSeed, GivesTheRunnersRunStepForStep) {
  const TSeedCase& tested = GetParam();
  form->CB_mCent->setChecked(tested.TenCenters);
  for (int i = 0; i < tested.ThresholdKeys; ++i) {
    QTest::keyClick(form->TrB_thresh, Qt::Key_Right);
  }
  form->Edit_anzAg->setText(tested.Agents);
  std::uint64_t seed = 0;
  if (tested.Typed) {
    seed = 9007199254740991ULL;
    dialogs.SeedText = " 9007199254740991 ";
    QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+D"));
    EXPECT_EQ(dialogs.SeedDialogs, 1);
  } else {
    // A first run with these settings, stepped a little; then the same again.
    QTest::keyClick(form->Edit_anzAg, Qt::Key_Return);
    window->A_startStop->trigger();
    StepThrough(7);
    seed = form->World().RunSeed();
    QTest::keySequence(form->B_setup, QKeySequence("Ctrl+Shift+N"));
  }
  ASSERT_TRUE(form->Timer1->isActive());
  window->A_startStop->trigger();
  EXPECT_EQ(form->World().RunSeed(), seed);
  EXPECT_TRUE(StatusShows(window->Lbl_seed, "seed: " + QString::number(seed)));

  TRunSettings settings;
  settings.Agents = std::stoi(tested.Agents);
  settings.TenCenters = tested.TenCenters;
  settings.ThresholdEighths = 3 + tested.ThresholdKeys;
  settings.Seed = seed;
  std::vector<TStepRecord> runner;
  MakeRun(settings, 300, [&runner](const TStepRecord& step) { runner.push_back(step); });
  EXPECT_TRUE(SameRecords(StepThrough(static_cast<int>(runner.size())), runner));
  EXPECT_TRUE(SameRecords(form->History(), runner));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SameSeed,
    ::testing::Values(TSeedCase{"RepeatedTenCentres", false, true, 0, "800"},
                      TSeedCase{"RepeatedMiddleCentre", false, false, 1, "500"},
                      TSeedCase{"TypedTenCentres", true, true, 0, "800"},
                      TSeedCase{"TypedMiddleCentreFullerGrid", true, false, 2, "1200"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(MainWindowTest, ASeedThatIsNoNumberIsRefusedAndChangesNothing) {
  window->A_step->trigger();
  const std::uint64_t seed = form->World().RunSeed();
  for (const char* typed : {"abc", "-1", "9007199254740992", "18446744073709551616", ""}) {
    dialogs.SeedText = typed;
    window->A_setupWithSeed->trigger();
    ExpectErrorBox(boxes.Take(), QString("'") + typed +
                                     "' is not a valid seed: give a whole number from 0 to "
                                     "9007199254740991.");
    EXPECT_EQ(form->World().RunSeed(), seed);
    EXPECT_EQ(form->World().StepCount(), 1);
  }
  EXPECT_EQ(TMainWindow::ReadSeed("9007199254740991"), 9007199254740991ULL);
  EXPECT_EQ(TMainWindow::ReadSeed("9007199254740992"), std::nullopt);
  EXPECT_EQ(TMainWindow::ReadSeed("0"), 0u);
}

TEST_F(MainWindowTest, EachSetupTakesAFreshSeedAndShowsIt) {
  const std::uint64_t first = form->World().RunSeed();
  EXPECT_TRUE(StatusShows(window->Lbl_seed, "seed: " + QString::number(first)));
  window->A_newSetup->trigger();
  const std::uint64_t second = form->World().RunSeed();
  EXPECT_NE(second, first);
  EXPECT_TRUE(StatusShows(window->Lbl_seed, "seed: " + QString::number(second)));
}

// "Repeat This Run" sets up the run again as it was set up, the controls showing its settings:
// the seed, the count, the centre mode and the threshold it started with.
TEST_F(MainWindowTest, RepeatThisRunRepeatsTheRunAsItWasSetUp) {
  form->Edit_anzAg->setText("500");
  form->CB_mCent->setChecked(false);
  QTest::keyClick(form->Edit_anzAg, Qt::Key_Return);
  window->A_startStop->trigger();
  const std::uint64_t seed = form->World().RunSeed();
  const std::vector<TStepRecord> first = StepThrough(10);
  QTest::keyClick(form->TrB_thresh, Qt::Key_Right);
  form->Edit_anzAg->setText("1200");
  form->CB_mCent->setChecked(true);
  window->A_repeatRun->trigger();
  window->A_startStop->trigger();
  EXPECT_EQ(form->World().RunSeed(), seed);
  EXPECT_EQ(form->Edit_anzAg->text(), "500");
  EXPECT_FALSE(form->CB_mCent->isChecked());
  EXPECT_EQ(form->TrB_thresh->value(), 3);
  EXPECT_EQ(form->Lbl_P->text(), "37.5");
  EXPECT_TRUE(SameRecords(StepThrough(10), first));
}

// A seed typed into "Setup with Seed" is for that run alone: the next "New Setup" takes a fresh
// seed from the clock, not the typed one nor one after it.
TEST_F(MainWindowTest, ATypedSeedDoesNotStickToLaterSetups) {
  dialogs.SeedText = "1234";
  window->A_setupWithSeed->trigger();
  ASSERT_EQ(form->World().RunSeed(), 1234u);
  for (int setup = 0; setup < 3; ++setup) {
    window->A_newSetup->trigger();
    const std::uint64_t seed = form->World().RunSeed();
    EXPECT_NE(seed, 1234u);
    EXPECT_GT(seed, 1240u) << "a clock seed, not one of the typed seed's followers";
    EXPECT_LE(seed, MaxSeed);
  }
}

// A run whose seed the clock gave, exported from the window, is the runner's run of that seed:
// `segregation-batch --run-seed S --series` gives the same steps, numbers for numbers.
TEST_F(MainWindowTest, AClockSeededRunsExportIsTheRunnersSeriesOfItsSeed) {
  const std::vector<TStepRecord> steps = StepThrough(25);
  const std::uint64_t seed = form->World().RunSeed();
  dialogs.FilePath = folder.filePath("run.csv");
  window->A_exportData->trigger();
  std::vector<std::string> exported;
  for (const std::string& line : LinesOf(dialogs.FilePath)) {
    if (!line.empty() && line[0] != '#' && line.rfind("step,", 0) != 0) {
      exported.push_back(line);
    }
  }
  ASSERT_EQ(exported.size(), 25u);

  QProcess runner;
  const QString records = folder.filePath("runner.csv");
  runner.start(SEGREGATION_BATCH_PROGRAM, {"--run-seed", QString::number(seed), "--series",
                                           "--max-steps", "25", "--quiet", "--out", records});
  ASSERT_TRUE(runner.waitForFinished(60000));
  ASSERT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
  std::vector<std::string> fromRunner;
  std::vector<std::string> header;
  for (const std::string& line : LinesOf(records)) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ',');) {
      fields.push_back(field);
    }
    if (header.empty()) {
      header = fields;
      continue;
    }
    std::string picked;
    for (const char* name :
         {"step", "satisfied", "unsatisfied", "like_share", "mean_centre_distance"}) {
      const auto at = std::find(header.begin(), header.end(), name);
      ASSERT_NE(at, header.end()) << name;
      picked += (picked.empty() ? "" : ",") + fields[static_cast<std::size_t>(at - header.begin())];
    }
    fromRunner.push_back(picked);
  }
  EXPECT_EQ(exported, fromRunner);
}

// The seed dialog opens with the current run's seed, ready to be changed or taken as it is.
TEST_F(MainWindowTest, SeedDialogOpensWithTheCurrentSeed) {
  const std::uint64_t seed = form->World().RunSeed();
  dialogs.SeedText = "77";
  window->A_setupWithSeed->trigger();
  EXPECT_EQ(dialogs.SeedOffered, QString::number(seed));
  ASSERT_EQ(form->World().RunSeed(), 77u);
  window->A_newSetup->trigger();
  const std::uint64_t fresh = form->World().RunSeed();
  dialogs.CancelSeed = true;
  window->A_setupWithSeed->trigger();
  EXPECT_EQ(dialogs.SeedOffered, QString::number(fresh));
  EXPECT_EQ(dialogs.SeedDialogs, 2);
}

struct TLinkCase {
  const char* Name;
  const char* Pasted;  // into the seed dialog
  const char* Agents;  // the count field shows afterwards
  int ThresholdEighths;
  bool TenCenters;
  std::optional<std::uint64_t> Seed;  // none: a fresh one
  const char* Refusal;                // the error box's text, for a link refused

  friend void PrintTo(const TLinkCase& tested, std::ostream* out) { *out << tested.Name; }
};

class PastedLink : public MainWindowTest, public ::testing::WithParamInterface<TLinkCase> {};

// A run's link pasted in place of a seed sets up the run it names, the controls showing its
// settings (a part left out takes the form's default), and that run is the runner's run of its
// seed; a link that cannot be read is refused with its control's message and changes nothing.
TEST_P(PastedLink, SetsUpTheRunItNamesOrIsRefused) {
  const TLinkCase& tested = GetParam();
  form->Edit_anzAg->setText("1100");  // not the link's, nor the defaults
  QTest::keyClick(form->TrB_thresh, Qt::Key_End);
  form->CB_mCent->setChecked(false);
  window->A_step->trigger();
  const test::TRunState before = test::TRunState::Of(*form);
  const std::uint64_t seedBefore = form->World().RunSeed();
  dialogs.SeedText = tested.Pasted;
  window->A_setupWithSeed->trigger();
  ASSERT_EQ(dialogs.SeedDialogs, 1);
  if (tested.Refusal != nullptr) {
    ExpectErrorBox(boxes.Take(), tested.Refusal);
    test::ExpectSameRun(before, test::TRunState::Of(*form));
    EXPECT_EQ(form->World().RunSeed(), seedBefore);
    EXPECT_EQ(form->Edit_anzAg->text(), "1100");
    EXPECT_EQ(form->TrB_thresh->value(), 8);
    EXPECT_FALSE(form->CB_mCent->isChecked());
    return;
  }
  ASSERT_TRUE(form->Running());
  window->A_startStop->trigger();
  EXPECT_EQ(form->Edit_anzAg->text(), tested.Agents);
  EXPECT_EQ(form->TrB_thresh->value(), tested.ThresholdEighths);
  EXPECT_EQ(form->CB_mCent->isChecked(), tested.TenCenters);
  if (tested.Seed) {
    EXPECT_EQ(form->World().RunSeed(), *tested.Seed);
  } else {
    EXPECT_NE(form->World().RunSeed(), seedBefore);
  }
  TRunSettings settings;
  settings.Agents = std::stoi(tested.Agents);
  settings.ThresholdEighths = tested.ThresholdEighths;
  settings.TenCenters = tested.TenCenters;
  settings.Seed = form->World().RunSeed();
  std::vector<TStepRecord> runner;
  MakeRun(settings, 40, [&runner](const TStepRecord& step) { runner.push_back(step); });
  EXPECT_TRUE(SameRecords(StepThrough(static_cast<int>(runner.size())), runner));
}

INSTANTIATE_TEST_SUITE_P(
    Links, PastedLink,
    ::testing::Values(
        TLinkCase{"Whole", "#agents=500&threshold=5&centres=middle&seed=123", "500", 5, false,
                  123, nullptr},
        TLinkCase{"PageAddress", " http://127.0.0.1:8000/#seed=9007199254740991&agents=300",
                  "300", 3, true, 9007199254740991ULL, nullptr},
        TLinkCase{"NoSeed", "agents=0x20&centres=ten", "32", 3, true, std::nullopt, nullptr},
        TLinkCase{"NegativeCount", "#agents=-5&threshold=0&seed=4", "0", 0, true, 4, nullptr},
        TLinkCase{"CountNoInteger", "#agents=abc&seed=1", "", 0, false, std::nullopt,
                  "'abc' is not a valid integer value."},
        TLinkCase{"ThresholdTooHigh", "#threshold=9", "", 0, false, std::nullopt,
                  "'9' is not a valid threshold: give a whole number of eighths from 0 to 8."},
        TLinkCase{"SeedTooLarge", "#seed=9007199254740992", "", 0, false, std::nullopt,
                  "'9007199254740992' is not a valid seed: give a whole number from 0 to "
                  "9007199254740991."},
        TLinkCase{"UnknownPart", "#speed=2", "", 0, false, std::nullopt,
                  "'speed=2' is not a part of a run's link: give agents, threshold, centres or "
                  "seed, as in agents=800&threshold=3&centres=ten&seed=123."}),
    [](const auto& tested) { return std::string(tested.param.Name); });

// Copy Link to This Run puts the run's link on the clipboard, with the settings the run was set up
// with (the number of agents, not the count field's spelling of it; not a threshold moved since)
// and its seed; pasted into Setup with Seed, it sets up the same run again.
TEST_F(MainWindowTest, ACopiedLinkPastedIntoSetupWithSeedIsTheSameRun) {
  form->Edit_anzAg->setText("0x20");
  form->CB_mCent->setChecked(false);
  QTest::keyClick(form->TrB_thresh, Qt::Key_PageUp);  // 5/8
  window->A_newSetup->trigger();
  window->A_startStop->trigger();
  const std::uint64_t seed = form->World().RunSeed();
  const std::vector<TStepRecord> first = StepThrough(12);
  QTest::keyClick(form->TrB_thresh, Qt::Key_End);  // moved during the run: not in the link
  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+K"));
  const QString link = QGuiApplication::clipboard()->text();
  EXPECT_EQ(link, "#agents=32&threshold=5&centres=middle&seed=" + QString::number(seed));

  form->Edit_anzAg->setText("800");
  form->CB_mCent->setChecked(true);
  window->A_newSetup->trigger();
  ASSERT_NE(form->World().RunSeed(), seed);
  dialogs.SeedText = link;
  window->A_setupWithSeed->trigger();
  window->A_startStop->trigger();
  EXPECT_EQ(form->World().RunSeed(), seed);
  EXPECT_EQ(form->Edit_anzAg->text(), "32");
  EXPECT_FALSE(form->CB_mCent->isChecked());
  EXPECT_EQ(form->TrB_thresh->value(), 5);
  EXPECT_TRUE(SameRecords(StepThrough(12), first));
}

}  // namespace
}  // namespace segregation
