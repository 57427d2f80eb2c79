// The window around the form: its menus and their shortcuts, the status bar, seeds, speeds,
// pictures and run data saved, and the chart's like-share series; driven through its actions and
// keys as a user drives it.
#include "main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "experiment.h"
#include "form_support.h"
#include "number_text.h"
#include "pixel_checks.h"
#include "run_data.h"
#include "scratch_mount.h"

namespace segregation {
namespace {

using test::ExpectErrorBox;
using test::TBoxAnswerer;

// Answers the seed dialogs the window opens with `SeedText`, and its questions for a file to save
// to with `FilePath`; any other dialog but a message box is cancelled.
class TDialogAnswerer {
 public:
  TDialogAnswerer() {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Answer(); });
    poll_.start();
  }
  QString FilePath;
  QString SeedText;
  int FileDialogs = 0;
  int SeedDialogs = 0;

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* seed = qobject_cast<QInputDialog*>(modal)) {
      ++SeedDialogs;
      seed->setTextValue(SeedText);
      seed->accept();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal);
               dialog != nullptr && qobject_cast<QMessageBox*>(modal) == nullptr) {
      dialog->reject();
    }
  }
  QTimer poll_;
};

// A step as the core records it, from the window's world.
TStepRecord RecordOf(const TWorld& world) {
  return {world.StepCount(), world.SatisfiedCount(), world.UnsatisfiedCount(), world.LikeShare(),
          world.MeanCenterDistance()};
}

::testing::AssertionResult SameRecords(const std::vector<TStepRecord>& window,
                                       const std::vector<TStepRecord>& runner) {
  if (window.size() != runner.size()) {
    return ::testing::AssertionFailure()
           << window.size() << " steps in the window, " << runner.size() << " by the runner";
  }
  for (std::size_t i = 0; i < window.size(); ++i) {
    const TStepRecord& a = window[i];
    const TStepRecord& b = runner[i];
    if (a.Step != b.Step || a.Satisfied != b.Satisfied || a.Unsatisfied != b.Unsatisfied ||
        a.LikeShare != b.LikeShare || a.MeanCenterDistance != b.MeanCenterDistance) {
      return ::testing::AssertionFailure()
             << "step " << b.Step << ": window " << a.Satisfied << "/" << a.Unsatisfied << "/"
             << a.LikeShare << "/" << a.MeanCenterDistance << ", runner " << b.Satisfied << "/"
             << b.Unsatisfied << "/" << b.LikeShare << "/" << b.MeanCenterDistance;
    }
  }
  return ::testing::AssertionSuccess();
}

// The window shown and active, its run paused before its first step.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<TMainWindow>();
    window->AskSavePath = [this](const QString&, const QString&, const QString&) {
      ++dialogs.FileDialogs;
      return dialogs.FilePath;
    };
    form = window->Form;
    ASSERT_TRUE(form->Timer1->isActive());
    window->A_startStop->trigger();
    ASSERT_FALSE(form->Timer1->isActive());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(form->World().StepCount(), 0);
  }
  void TearDown() override {
    for (const test::TBoxSeen& box : boxes.Take()) {
      ADD_FAILURE() << "unexpected message box: " << box.Text.toStdString();
    }
  }

  // Steps through the Step action, each step's record as the world has it.
  std::vector<TStepRecord> StepThrough(int steps) {
    std::vector<TStepRecord> records;
    for (int i = 0; i < steps; ++i) {
      window->A_step->trigger();
      records.push_back(RecordOf(form->World()));
    }
    return records;
  }

  // Waits until the status bar has been brought up to date with the world.
  bool StatusShows(QLabel* label, const QString& text) {
    return QTest::qWaitFor([&] { return label->text() == text; }, 5000);
  }

  TBoxAnswerer boxes;
  TDialogAnswerer dialogs;
  std::unique_ptr<TMainWindow> window;
  TForm1* form = nullptr;
  QTemporaryDir folder;
};

// --- The window ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, HoldsTheFormUnchangedBetweenItsMenuBarAndStatusBar) {
  EXPECT_EQ(window->centralWidget(), form);
  EXPECT_EQ(form->size(), QSize(800, 482));
  EXPECT_EQ(form->B_setup->geometry(), QRect(428, 8, 75, 25));
  EXPECT_EQ(window->windowTitle(), "Segregation by Move ");
  EXPECT_EQ(form->mapTo(window.get(), QPoint(0, 0)).y(), window->menuBar()->height());
  EXPECT_EQ(window->height(), window->menuBar()->height() + 482 + window->statusBar()->height());
  EXPECT_EQ(window->width(), 800);
  std::vector<QString> menus;
  for (QAction* menu : window->menuBar()->actions()) {
    menus.push_back(menu->text());
  }
  EXPECT_EQ(menus, (std::vector<QString>{"&File", "&Run", "&View", "&Help"}));
  // Defaults as the form has them.
  EXPECT_EQ(form->StepInterval(), 1);
  EXPECT_TRUE(window->A_speeds[0]->isChecked());
  EXPECT_FALSE(window->A_showLikeShare->isChecked());
  EXPECT_FALSE(form->RChart1->SecondaryVerticalScaleShown());
}

// Every action has its own shortcut, and it reaches the action whichever control has the focus:
// typing in the count field, a button, the check box or the track bar.
TEST_F(MainWindowTest, EveryShortcutReachesItsActionFromEveryControl) {
  struct TShortcut {
    QAction* Action;
    QKeySequence Keys;
  };
  const std::vector<TShortcut> shortcuts{
      {window->A_savePicture, QKeySequence("Ctrl+S")},
      {window->A_saveChart, QKeySequence("Ctrl+Shift+S")},
      {window->A_exportData, QKeySequence("Ctrl+E")},
      {window->A_startStop, QKeySequence("Ctrl+R")},
      {window->A_step, QKeySequence("Ctrl+T")},
      {window->A_newSetup, QKeySequence("Ctrl+N")},
      {window->A_repeatRun, QKeySequence("Ctrl+Shift+N")},
      {window->A_setupWithSeed, QKeySequence("Ctrl+D")},
      {window->A_speeds[0], QKeySequence("Ctrl+1")},
      {window->A_speeds[1], QKeySequence("Ctrl+2")},
      {window->A_speeds[2], QKeySequence("Ctrl+3")},
      {window->A_speeds[3], QKeySequence("Ctrl+4")},
      {window->A_speeds[4], QKeySequence("Ctrl+5")},
      {window->A_showLikeShare, QKeySequence("Ctrl+L")},
      {window->A_howItWorks, QKeySequence("F1")},
      {window->A_about, QKeySequence("Shift+F1")},
      {window->A_quit, QKeySequence("Ctrl+Q")},
  };
  // Every action of every menu is listed, each with a shortcut of its own.
  QSet<QAction*> listed;
  for (const TShortcut& shortcut : shortcuts) {
    EXPECT_EQ(shortcut.Action->shortcut(), shortcut.Keys) << shortcut.Action->text().toStdString();
    listed.insert(shortcut.Action);
  }
  const QList<QMenu*> menus = window->menuBar()->findChildren<QMenu*>();
  for (QMenu* menu : menus) {
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator() && action->menu() == nullptr) {
        EXPECT_TRUE(listed.contains(action)) << action->text().toStdString();
      }
    }
  }
  // Every control that can take the focus by a click or the Tab key; among them these five.
  std::vector<QWidget*> controls;
  for (QWidget* control : form->findChildren<QWidget*>()) {
    if ((control->focusPolicy() & Qt::TabFocus) != 0 && control->isVisibleTo(window.get())) {
      controls.push_back(control);
    }
  }
  for (QWidget* control : std::vector<QWidget*>{form->Edit_anzAg, form->B_setup, form->B_stop,
                                                form->CB_mCent, form->TrB_thresh}) {
    EXPECT_NE(std::find(controls.begin(), controls.end(), control), controls.end())
        << control->metaObject()->className();
  }
  int saves = 0;
  for (QWidget* control : controls) {
    for (const TShortcut& shortcut : shortcuts) {
      if (shortcut.Action == window->A_quit) {
        continue;
      }
      window->activateWindow();  // again, after a dialog the last shortcut opened
      ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
      control->setFocus();
      dialogs.FilePath = folder.filePath(QString::number(++saves));  // a new file each time
      if (shortcut.Action == window->A_step && form->Timer1->isActive()) {
        window->A_startStop->trigger();  // Step is for a paused run
      }
      QSignalSpy triggered(shortcut.Action, &QAction::triggered);
      QTest::keySequence(control, shortcut.Keys);
      EXPECT_EQ(triggered.count(), 1)
          << shortcut.Keys.toString().toStdString() << " on " << control->metaObject()->className();
      if (QApplication::activeModalWidget() != nullptr) {
        ASSERT_TRUE(
            QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
      }
    }
  }
  // The keys typed nothing into the count field and moved nothing.
  EXPECT_EQ(form->Edit_anzAg->text(), "800");
  EXPECT_EQ(form->TrB_thresh->value(), 3);
  boxes.Take();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QSignalSpy quit(window->A_quit, &QAction::triggered);
  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+Q"));
  EXPECT_EQ(quit.count(), 1);
  EXPECT_FALSE(window->isVisible());
}

// --- What the README and the manual page say ----------------------------------------------------

QString TextOfFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

// An action as the README's table and the manual page list it: its menu path ("File > Save
// Picture...") and its keys; the speeds as one entry ("Run > Speed", "Ctrl+1 to Ctrl+5").
struct TListedAction {
  QString Path;
  QString Keys;
};

std::vector<TListedAction> ListedActions(TMainWindow& window) {
  const auto plain = [](const QAction* action) { return QString(action->text()).remove('&'); };
  const auto keys = [](const QAction* action) {
    return action->shortcut().toString(QKeySequence::PortableText);
  };
  std::vector<TListedAction> listed;
  for (const QAction* menu : window.menuBar()->actions()) {
    for (const QAction* action : menu->menu()->actions()) {
      if (action->isSeparator()) {
        continue;
      }
      const QString path = plain(menu) + " > " + plain(action);
      if (const QMenu* submenu = action->menu()) {
        const QList<QAction*> choices = submenu->actions();
        listed.push_back({path, keys(choices.front()) + " to " + keys(choices.back())});
      } else {
        listed.push_back({path, keys(action)});
      }
    }
  }
  return listed;
}

// The README's table of keys and the window's manual page name every action of the menus with
// its keys, and no other.
TEST_F(MainWindowTest, ReadmeAndManualPageListEveryActionWithItsKeys) {
  const std::vector<TListedAction> listed = ListedActions(*window);
  ASSERT_GE(listed.size(), 13u);
  const QStringList readme =
      TextOfFile(SEGREGATION_SOURCE_DIR "/README.md").split('\n');
  const QString page = TextOfFile(SEGREGATION_SOURCE_DIR "/data/segregation.1.scd");

  // The table's rows: "| Menu > Action... | Keys |".
  const auto header = std::find(readme.begin(), readme.end(), "| Action | Keys |");
  ASSERT_NE(header, readme.end());
  QStringList rows;
  for (auto line = header + 2; line != readme.end() && line->startsWith("| "); ++line) {
    rows.push_back(*line);
  }
  EXPECT_EQ(rows.size(), static_cast<qsizetype>(listed.size())) << rows.join('\n').toStdString();
  const QRegularExpression pageEntry(R"(^\*[A-Z][a-z]+ > [^*]+\* \()",
                                     QRegularExpression::MultilineOption);
  std::size_t pageEntries = 0;
  for (QRegularExpressionMatchIterator entry = pageEntry.globalMatch(page); entry.hasNext();
       entry.next()) {
    ++pageEntries;
  }
  EXPECT_EQ(pageEntries, listed.size());
  for (const TListedAction& action : listed) {
    const bool inTable = std::any_of(rows.begin(), rows.end(), [&action](const QString& row) {
      const QStringList cells = row.split(" | ");
      return cells.size() == 2 &&
             (cells[0] == "| " + action.Path || cells[0].startsWith("| " + action.Path + " > ")) &&
             cells[1].startsWith(action.Keys + " ") && !cells[1].contains('+' + action.Keys);
    });
    EXPECT_TRUE(inTable) << "README: " << action.Path.toStdString() << ", "
                         << action.Keys.toStdString();
    EXPECT_TRUE(page.contains("*" + action.Path + "* (" + action.Keys + ")"))
        << "manual page: " << action.Path.toStdString() << ", " << action.Keys.toStdString();
  }
}

// --- Run -----------------------------------------------------------------------------------------

TEST_F(MainWindowTest, StepTakesExactlyOneStepAndOnlyWhilePaused) {
  EXPECT_TRUE(window->A_step->isEnabled());
  QTest::keySequence(form->B_setup, QKeySequence("Ctrl+T"));
  EXPECT_EQ(form->World().StepCount(), 1);
  EXPECT_EQ(form->lbl_Steps->text(), "1");
  EXPECT_EQ(form->RChart1->Elements().size(), 3u);
  QTest::qWait(20);
  EXPECT_EQ(form->World().StepCount(), 1);  // and the run stays paused
  window->A_step->trigger();
  EXPECT_EQ(form->World().StepCount(), 2);

  window->A_startStop->trigger();
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_FALSE(window->A_step->isEnabled());
  window->A_startStop->trigger();
  EXPECT_TRUE(window->A_step->isEnabled());
}

struct TSpeedCase {
  int Index;
  const char* Keys;
  int Milliseconds;
  const char* Status;

  friend void PrintTo(const TSpeedCase& tested, std::ostream* out) { *out << tested.Status; }
};

class Speed : public MainWindowTest, public ::testing::WithParamInterface<TSpeedCase> {};

TEST_P(Speed, SetsTheStepTimersInterval) {
  if (GetParam().Index == 0) {
    QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+3"));  // away from the default first
  }
  QTest::keySequence(form->Edit_anzAg, QKeySequence(GetParam().Keys));
  EXPECT_TRUE(window->A_speeds[static_cast<std::size_t>(GetParam().Index)]->isChecked());
  EXPECT_EQ(form->Timer1->interval(), GetParam().Milliseconds);
  EXPECT_FALSE(form->Timer1->isActive());  // a paused run stays paused
  window->A_startStop->trigger();
  EXPECT_EQ(form->Timer1->interval(), GetParam().Milliseconds);
  EXPECT_TRUE(StatusShows(window->Lbl_speed, QString("speed: ") + GetParam().Status));
}

INSTANTIATE_TEST_SUITE_P(Choices, Speed,
                         ::testing::Values(TSpeedCase{0, "Ctrl+1", 1, "fastest"},
                                           TSpeedCase{1, "Ctrl+2", 5, "200 steps/s"},
                                           TSpeedCase{2, "Ctrl+3", 20, "50 steps/s"},
                                           TSpeedCase{3, "Ctrl+4", 100, "10 steps/s"},
                                           TSpeedCase{4, "Ctrl+5", 500, "2 steps/s"}),
                         [](const auto& tested) {
                           return "Index" + std::to_string(tested.param.Index);
                         });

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

// --- The chart's like-share series ---------------------------------------------------------------

TEST_F(MainWindowTest, LikeShareSeriesIsDrawnOnlyWhenSwitchedOn) {
  const std::vector<TStepRecord> steps = StepThrough(20);
  const std::vector<TChartElement> without = form->RChart1->Elements();
  const auto blue = [&] {
    std::vector<TChartElement> found;
    for (const TChartElement& element : form->RChart1->Elements()) {
      if (element.Color == QColor(0, 0, 255)) {
        found.push_back(element);
      }
    }
    return found;
  };
  ASSERT_TRUE(blue().empty());

  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+L"));
  ASSERT_TRUE(window->A_showLikeShare->isChecked());
  StepThrough(1);
  std::vector<TChartElement> series = blue();
  ASSERT_EQ(series.size(), 21u);  // the whole run so far, from its first step
  for (std::size_t i = 1; i < series.size(); ++i) {
    EXPECT_EQ(series[i].Scales, TScalePair::Secondary);
    EXPECT_EQ(series[i].X2, static_cast<double>(i + 1));
    EXPECT_EQ(series[i].Y1, series[i - 1].Y2);
  }
  EXPECT_EQ(series[0].Y2, steps[0].LikeShare);
  EXPECT_EQ(series.back().Y2, form->World().LikeShare());
  EXPECT_EQ(form->RChart1->ScaleHigh(TScalePair::Secondary, TAxis::Vertical), 100);
  EXPECT_TRUE(form->RChart1->SecondaryVerticalScaleShown());
  const QImage shown = form->RChart1->grab().toImage();
  EXPECT_FALSE(test::PixelsOfColor(shown, QColor(0, 0, 255), form->RChart1->PlotArea()).isEmpty());
  // The like share's scale, 0 to 100, stands on the right of the plot area.
  EXPECT_FALSE(test::DarkPixels(
                   shown, QRect(QPoint(form->RChart1->PlotArea().right() + 3, 0), QPoint(368, 319)))
                   .isEmpty());

  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+L"));
  EXPECT_FALSE(form->RChart1->SecondaryVerticalScaleShown());
  EXPECT_TRUE(blue().empty());
  StepThrough(1);
  // Off, the chart is what it would have been had the series never been shown.
  std::vector<TChartElement> expected = without;
  const std::vector<TChartElement>& now = form->RChart1->Elements();
  ASSERT_EQ(now.size(), without.size() + 4);
  EXPECT_TRUE(std::equal(without.begin(), without.end(), now.begin()));
  EXPECT_EQ(form->RChart1->PlotArea(), QRect(QPoint(50, 20), QPoint(349, 280)));
}

// --- File ----------------------------------------------------------------------------------------

std::vector<std::string> LinesOf(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  std::vector<std::string> lines;
  QTextStream in(&file);
  while (!in.atEnd()) {
    lines.push_back(in.readLine().toStdString());
  }
  return lines;
}

TEST_F(MainWindowTest, ExportWritesEveryStepWithTheSettingsAndSeed) {
  QTest::keyClick(form->TrB_thresh, Qt::Key_Right);
  const std::vector<TStepRecord> steps = StepThrough(12);
  dialogs.FilePath = folder.filePath("run.csv");
  QTest::keySequence(form->B_stop, QKeySequence("Ctrl+E"));
  EXPECT_EQ(dialogs.FileDialogs, 1);
  const std::vector<std::string> lines = LinesOf(dialogs.FilePath);
  ASSERT_EQ(lines.size(), 8u + 12u);
  EXPECT_EQ(lines[0], "# agents: 800");
  EXPECT_EQ(lines[1], "# centres: ten");
  EXPECT_EQ(lines[2], "# threshold_eighths: 3");  // as the run was set up
  EXPECT_EQ(lines[3], "# threshold_percent: 37.5");
  EXPECT_EQ(lines[4], "# seed: " + std::to_string(form->World().RunSeed()));
  EXPECT_EQ(lines[5], "# mean_centre_distance_unit: cells");
  EXPECT_EQ(lines[6], "# threshold_eighths from step 1: 4");
  EXPECT_EQ(lines[7], "step,satisfied,unsatisfied,like_share,mean_centre_distance");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TStepRecord& step = steps[i];
    EXPECT_EQ(lines[8 + i], std::to_string(i + 1) + "," + std::to_string(step.Satisfied) + "," +
                                std::to_string(step.Unsatisfied) + "," +
                                FloatToStr(step.LikeShare, ".") + "," +
                                FloatToStr(step.MeanCenterDistance, "."))
        << "step " << i + 1;
  }
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"run.csv"});
}

// The export names the settings its run was set up with, whatever the controls show by the time
// it is written, and every move of the threshold during the run.
TEST_F(MainWindowTest, ExportNamesTheSettingsOfItsRunNotOfTheControls) {
  StepThrough(5);
  QTest::keyClick(form->TrB_thresh, Qt::Key_Right);  // 4/8 from step 6 on
  form->Edit_anzAg->setText("300");                  // typed, not set up
  form->CB_mCent->setChecked(false);
  const std::vector<TStepRecord> steps = StepThrough(3);
  QTest::keyClick(form->TrB_thresh, Qt::Key_End);  // after the last step: not in the file
  dialogs.FilePath = folder.filePath("run.csv");
  window->A_exportData->trigger();
  const std::vector<std::string> lines = LinesOf(dialogs.FilePath);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "# agents: 800");
  EXPECT_EQ(lines[1], "# centres: ten");
  EXPECT_EQ(lines[2], "# threshold_eighths: 3");
  EXPECT_EQ(lines[3], "# threshold_percent: 37.5");
  EXPECT_EQ(lines[4], "# seed: " + std::to_string(form->World().RunSeed()));
  EXPECT_EQ(lines[5], "# mean_centre_distance_unit: cells");
  EXPECT_EQ(lines[6], "# threshold_eighths from step 6: 4");
  EXPECT_EQ(lines[7], "step,satisfied,unsatisfied,like_share,mean_centre_distance");
  EXPECT_EQ(lines.size(), 8u + 8u);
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

TEST(RunData, SaysWhereItsRecordsWereCut) {
  TRunSettings settings;
  settings.TenCenters = false;
  const std::string text =
      RunDataText(settings, 42, {{1, 0, 800, 51.5, 7, 3}, {2, 10, 790, 52, 6.5, 3}}, true);
  EXPECT_EQ(text,
            "# agents: 800\n# centres: middle\n# threshold_eighths: 3\n# threshold_percent: 37.5\n"
            "# seed: 42\n# mean_centre_distance_unit: cells\n"
            "# cut after step 2: the run went on, its later steps are not kept\n"
            "step,satisfied,unsatisfied,like_share,mean_centre_distance\n"
            "1,0,800,51.5,7\n2,10,790,52,6.5\n");
}

// A fault met when saving: how it is set up in a scratch file system that holds the folder
// "out" with a file "older" in it, the path saved to, and the end of the reason the error box
// gives.
struct TSaveFault {
  const char* Name;
  // Sets the fault up; returns the path to save to, or nothing when it cannot be set up.
  std::function<QString(test::TScratchMount&)> Make;
  const char* Reason;

  friend void PrintTo(const TSaveFault& fault, std::ostream* out) { *out << fault.Name; }
};

const TSaveFault SaveFaults[] = {
    {"FullDisk",
     [](test::TScratchMount& scratch) {
       return scratch.FillUp("filler") ? scratch.FilePath("out/older") : QString();
     },
     "No space left on device"},
    {"DeviceLikeDevFull",
     [](test::TScratchMount& scratch) {
       return scratch.MakeDevice("out/full", 1, 7) ? scratch.FilePath("out/full") : QString();
     },
     "it is not a regular file"},
    {"FolderRemovedAfterChoosing",
     [](test::TScratchMount& scratch) {
       return QDir(scratch.FilePath("out")).removeRecursively() ? scratch.FilePath("out/older")
                                                               : QString();
     },
     "No such file or directory"},
    {"ReadOnlyFileSystem",
     [](test::TScratchMount& scratch) {
       return scratch.MakeReadOnly() ? scratch.FilePath("out/older") : QString();
     },
     "is not writable"},
    {"ReadOnlyFileSystemNewFile",
     [](test::TScratchMount& scratch) {
       return scratch.MakeReadOnly() ? scratch.FilePath("out/new") : QString();
     },
     "Read-only file system"},
    {"ImmutableFolder",
     [](test::TScratchMount& scratch) {
       return scratch.MakeImmutable("out") ? scratch.FilePath("out/older") : QString();
     },
     "Operation not permitted"},
    {"FolderInProc",
     [](test::TScratchMount&) { return QStringLiteral("/proc/segregation-by-move-test"); },
     "No such file or directory"},
};

// The three ways the window saves a file.
struct TSaveAction {
  const char* Name;
  QAction* TMainWindow::*Action;

  friend void PrintTo(const TSaveAction& action, std::ostream* out) { *out << action.Name; }
};

class SaveFault : public MainWindowTest,
                  public ::testing::WithParamInterface<std::tuple<TSaveAction, TSaveFault>> {};

// However a save fails, the user is told why in an error box, no file is left behind (not the
// file, not a temporary one beside it) and a file of that name from before keeps its contents.
// The faults hold for root, as the tests run: root ignores the modes of files, not a full disk,
// a read-only file system or an immutable folder.
TEST_P(SaveFault, IsReportedAndLeavesNoFileAndTheOlderFileAsItWas) {
  const auto& [action, fault] = GetParam();
  StepThrough(3);
  test::TScratchMount scratch(64);
  if (!scratch.Ready()) {
    GTEST_SKIP() << "needs root for a scratch file system: " << scratch.Problem();
  }
  const QByteArray older = "contents of an older file\n";
  ASSERT_TRUE(QDir().mkpath(scratch.FilePath("out")));
  {
    QFile file(scratch.FilePath("out/older"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
  }
  const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot;
  dialogs.FilePath = fault.Make(scratch);
  ASSERT_FALSE(dialogs.FilePath.isEmpty()) << "could not set up " << fault.Name;
  const QStringList before = QDir(scratch.FilePath("out")).entryList(everything);

  (window.get()->*action.Action)->trigger();

  const std::vector<test::TBoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Icon, QMessageBox::Critical);
  EXPECT_TRUE(seen[0].Text.startsWith("'" + dialogs.FilePath + "' could not be written: "))
      << seen[0].Text.toStdString();
  EXPECT_TRUE(seen[0].Text.endsWith(QString(fault.Reason) + ".")) << seen[0].Text.toStdString();
  EXPECT_EQ(QDir(scratch.FilePath("out")).entryList(everything), before);
  const QFileInfo saved(dialogs.FilePath);
  if (saved.fileName() == "older" && QFile::exists(saved.filePath())) {
    QFile file(saved.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), older);
  }
  if (saved.fileName() == "full") {
    struct stat status {};
    ASSERT_EQ(stat(dialogs.FilePath.toStdString().c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device was replaced";
  }
  EXPECT_TRUE(QDir("/proc").entryList({"segregation-by-move-test*"}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ActionsAndFaults, SaveFault,
    ::testing::Combine(
        ::testing::Values(TSaveAction{"ExportData", &TMainWindow::A_exportData},
                          TSaveAction{"SavePicture", &TMainWindow::A_savePicture},
                          TSaveAction{"SaveChart", &TMainWindow::A_saveChart}),
        ::testing::ValuesIn(SaveFaults)),
    [](const auto& tested) {
      return std::string(std::get<0>(tested.param).Name) + "_" + std::get<1>(tested.param).Name;
    });

// The save dialog suggests the file's name in the current folder, and knows the files it shows by
// their names alone: it never reads a file to learn its type, as reading a special file such as
// /proc/kmsg blocks and would freeze the window.
TEST(SaveDialog, SuggestsTheNameAndKnowsFilesByTheirNamesAlone) {
  QTemporaryDir folder;
  const QString unnamed = folder.filePath("notes");  // a PDF by its contents, by its name nothing
  for (const auto& [name, contents] :
       {std::pair{unnamed, QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")},
        std::pair{folder.filePath("picture.png"), QByteArray()}}) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
  }
  const QMimeDatabase types;
  ASSERT_NE(types.mimeTypeForFile(unnamed).name(), types.mimeTypeForFile(unnamed,
                                                   QMimeDatabase::MatchExtension).name());

  TMainWindow window;
  window.Form->Timer1->stop();
  QString unnamedType;
  QString pictureType;
  bool asked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || asked) {
      return;
    }
    asked = true;
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->windowTitle(), "Export Data");
    EXPECT_EQ(QDir(dialog->directory()), QDir(folder.path()));
    ASSERT_NE(dialog->iconProvider(), nullptr);
    unnamedType = dialog->iconProvider()->type(QFileInfo(unnamed));
    pictureType = dialog->iconProvider()->type(QFileInfo(folder.filePath("picture.png")));
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does for a new name
  });
  poll.start(5);
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  const QString chosen =
      window.AskSavePath("Export Data", "run.csv", "Comma-separated values (*.csv)");
  QDir::setCurrent(previous);
  EXPECT_TRUE(asked);
  EXPECT_EQ(chosen, folder.filePath("run.csv"));
  EXPECT_EQ(unnamedType.toStdString(),
            types.mimeTypeForFile(unnamed, QMimeDatabase::MatchExtension).comment().toStdString());
  EXPECT_NE(unnamedType.toStdString(), types.mimeTypeForFile(unnamed).comment().toStdString());
  EXPECT_EQ(pictureType.toStdString(), types.mimeTypeForName("image/png").comment().toStdString());
}

// A folder removed while its file is being written: the file is not written, and the error says
// why. Made again meanwhile, the folder gets the file whole (the file is put in place by its
// name when complete), never a part of it.
TEST(WriteWholeFile, FolderRemovedWhileWritingGetsNoPartOfTheFile) {
  QTemporaryDir scratch;
  const QString folder = scratch.filePath("out");
  const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot;
  for (const bool madeAgain : {false, true}) {
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/run.csv";
    std::string failure;
    try {
      WriteWholeFile(path, [&](QIODevice& file) {
        file.write("step,satisfied\n");
        ASSERT_TRUE(QDir(folder).removeRecursively());
        if (madeAgain) {
          ASSERT_TRUE(QDir().mkpath(folder));
        }
        file.write("1,0\n");
      });
    } catch (const std::runtime_error& error) {
      failure = error.what();
    }
    if (madeAgain) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(QDir(folder).entryList(everything), QStringList{"run.csv"});
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), "step,satisfied\n1,0\n");
    } else {
      EXPECT_EQ(failure,
                "'" + path.toStdString() + "' could not be written: No such file or directory");
      EXPECT_FALSE(QDir(folder).exists());
    }
    ASSERT_TRUE(QDir(folder).removeRecursively());
  }
}

TEST_F(MainWindowTest, SavedPicturesHoldTheSurfacesAndTheChartsPixels) {
  StepThrough(15);
  dialogs.FilePath = folder.filePath("world.png");
  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+S"));
  QImage saved(dialogs.FilePath, "PNG");
  const QImage surface = form->Surface().Image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(saved.size(), QSize(404, 404));
  EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) == surface);

  dialogs.FilePath = folder.filePath("chart.png");
  window->A_saveChart->trigger();
  saved = QImage(dialogs.FilePath, "PNG");
  EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) ==
              form->RChart1->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// --- What the screen shows -----------------------------------------------------------------------

// The surface on the screen is always a picture the world has drawn whole: after a setup or after
// a whole step, never halfway through one, however the window's frames fall.
TEST_F(MainWindowTest, ScreenShowsOnlyPicturesOfWholeSteps) {
  // The pictures the world has drawn whole: the first run's, then the new run's after its setup
  // and after each step.
  std::vector<QImage> drawn{form->Surface().Image().copy(0, 0, 400, 400)};
  form->Edit_anzAg->setText("3");
  window->A_newSetup->trigger();
  window->A_startStop->trigger();
  drawn.push_back(form->Surface().Image().copy(0, 0, 400, 400));
  const QPoint panel = form->DrawImage->mapTo(window.get(), QPoint(0, 0));
  int compared = 0;
  for (int step = 0; step < 60; ++step) {
    window->A_step->trigger();
    drawn.push_back(form->Surface().Image().copy(0, 0, 400, 400));
    QCoreApplication::processEvents();
    const QImage screen = window->screen()
                              ->grabWindow(window->winId())
                              .toImage()
                              .copy(QRect(panel, QSize(400, 400)))
                              .convertToFormat(QImage::Format_RGB32);
    ++compared;
    const bool whole = std::any_of(drawn.begin(), drawn.end(), [&screen](const QImage& picture) {
      return picture.convertToFormat(QImage::Format_RGB32) == screen;
    });
    ASSERT_TRUE(whole) << "after step " << step + 1;
    QTest::qWait(step % 7);
  }
  EXPECT_EQ(compared, 60);
}

}  // namespace
}  // namespace segregation
