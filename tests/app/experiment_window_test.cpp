// Run > Experiment...: sweeps in a window of their own, made on worker threads. Its records are
// the runner's file of the same sweep, its runs the runner's runs, its refusals the runner's.
#include "main_window_support.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <cstdio>

#include "experiment_window.h"
#include "scratch_mount.h"
#include "records.h"
#include "sweep_chart.h"
#include "sweep_command.h"

namespace segregation {
namespace {

using test::MainWindowTest;

// The threads of this process that make a sweep, as the kernel lists them: the thread that drives
// it and the threads that make its runs, which take its name.
int SweepThreads() {
  // Counts by thread name: the kernel gives each thread a folder under /proc/self/task whose comm
  // file holds its name and a newline, hence the trimming. A thread that ends between the listing
  // and the open is simply not counted.
  int count = 0;
  for (const QString& task :
       QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile name("/proc/self/task/" + task + "/comm");
    if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == TSweepThread::ThreadName) {
      ++count;
    }
  }
  return count;
}

// A file that cannot be opened fails the test but still gives an empty array, because ASSERT
// cannot be used in a function that returns a value. Two unreadable files would therefore compare
// equal.
QByteArray BytesOf(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// A double-click as a person makes it: press, release, the second press, release.
void DoubleClick(QWidget* widget, const QPoint& at) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// What a finished runner leaves. Error is its standard error, which carries its refusals and also
// the summary table of a sweep, so it can hold text when Status is 0.
struct TRunnerResult {
  int Status = -1;
  QByteArray Out;
  QString Error;
};

// Runs a command line of the runner in `folder` with the built runner in place of its name.
TRunnerResult RunCommandLine(const QString& commandLine, const QString& folder) {
  // The trailing space belongs to the prefix, so that cutting it off below leaves just the
  // arguments.
  const QString program = QStringLiteral("segregation-batch ");
  EXPECT_TRUE(commandLine.startsWith(program)) << commandLine.toStdString();
  QProcess shell;
  shell.setWorkingDirectory(folder);
  // The arguments go through bash as pasted text, so the quoting of the copied command is tested
  // too. The word after the script becomes $0, here the path of the built runner, and exec puts
  // the runner in the shell's place, so the exit code is the runner's own.
  shell.start("bash", {"-c", "exec \"$0\" " + commandLine.mid(program.size()),
                       SEGREGATION_BATCH_PROGRAM});
  EXPECT_TRUE(shell.waitForFinished(300000));
  return {shell.exitCode(), shell.readAllStandardOutput(),
          QString::fromUtf8(shell.readAllStandardError())};
}

// Opens the experiment window through the main window's menu action and answers its questions from
// `confirm`, so that no modal box waits for a person. Tests fill the fields with Fill, run with
// RunToEnd or the buttons, and read the results from `experiment`.
class ExperimentWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    window->A_experiment->trigger();
    experiment = window->Experiment;
    ASSERT_NE(experiment, nullptr);
    ASSERT_TRUE(experiment->isVisible());
    experiment->AskConfirm = [this](const QString& question) {
      questions << question;
      return confirm;
    };
    // A fixed number of workers, whatever the window starts with; the test that counts threads
    // sets its own.
    experiment->Spin_threads->setValue(2);
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed, so the pointer may still be null. A sweep left over
    // from a failed test is cancelled and waited for before the base class takes the windows down.
    if (experiment != nullptr && experiment->Running()) {
      experiment->CancelClick();
      EXPECT_TRUE(QTest::qWaitFor([&] { return !experiment->Running(); }, 30000));
    }
    MainWindowTest::TearDown();
  }

  // The defaults make a small valid sweep of one setting and two runs, so Fill({}) gives fields
  // that Run accepts. Numbers are kept as text because they are typed into line edits. Tests
  // initialise this by position, so the order of the members matters.
  struct TFields {
    QString Thresholds = "3";
    QString Agents = "800";
    int Centres = 0;  // ten, middle, both
    QString Runs = "2";
    QString MaxSteps = "3000";
    // Left empty, the seed is taken from the clock.
    QString Seed = "1";
    bool Series = false;
    bool Jsonl = false;
  };
  void Fill(const TFields& fields) {
    experiment->Edit_thresholds->setText(fields.Thresholds);
    experiment->Edit_agents->setText(fields.Agents);
    experiment->CB_centres->setCurrentIndex(fields.Centres);
    experiment->Edit_runs->setText(fields.Runs);
    experiment->Edit_maxSteps->setText(fields.MaxSteps);
    experiment->Edit_seed->setText(fields.Seed);
    experiment->CB_records->setCurrentIndex(fields.Series ? 1 : 0);
    experiment->CB_format->setCurrentIndex(fields.Jsonl ? 1 : 0);
  }
  // Runs the sweep of the fields to its end, by the Run button.
  void RunToEnd() {
    // A failed ASSERT in here ends just this helper, and the calling test goes on with its next
    // line.
    ASSERT_TRUE(experiment->B_run->isEnabled());
    QTest::mouseClick(experiment->B_run, Qt::LeftButton);
    ASSERT_TRUE(experiment->Running());
    // The wait handles events meanwhile, so the window can take in what its worker threads report;
    // the limit is five minutes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !experiment->Running(); }, 300000));
    ASSERT_FALSE(experiment->Partial());
  }
  // Sets the path the file dialog will answer with, then saves. The path comes back whether or not
  // a file was written, so callers check the file themselves.
  QString SaveRecords(const QString& name) {
    dialogs.FilePath = folder.filePath(name);
    experiment->B_saveRecords->click();
    return dialogs.FilePath;
  }

  TExperimentWindow* experiment = nullptr;
  // The answer given to the window's next questions; a test may change it between two clicks.
  bool confirm = true;
  // The questions asked so far, oldest first, refused ones included.
  QStringList questions;
};

// --- Records ---------------------------------------------------------------------------------------

struct TSweepCase {
  // Also the last part of the test's name, so it may hold letters, digits and underscores only.
  const char* Name;
  const char* Thresholds;
  const char* Agents;
  // Index in the centres box, as in TFields: 0 is ten, 1 is middle, 2 is both.
  int Centres;
  const char* Runs;
  const char* MaxSteps;
  const char* Seed;
  bool Series;
  bool Jsonl;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const TSweepCase& c, std::ostream* os) {
  *os << c.Name;
}

class SweepRecords : public ExperimentWindowTest,
                     public ::testing::WithParamInterface<TSweepCase> {};

// Save Records writes the file that Copy Command's runner command writes, byte for byte, and the
// window's results are the runner's summary of it.
TEST_P(SweepRecords, AreTheRunnersFileOfTheCopiedCommand) {
  const TSweepCase& c = GetParam();
  Fill({c.Thresholds, c.Agents, c.Centres, c.Runs, c.MaxSteps, c.Seed, c.Series, c.Jsonl});
  RunToEnd();
  // Named differently from the runner's sweep.csv or sweep.jsonl, as both files end up in the same
  // folder.
  const QString saved = SaveRecords(c.Jsonl ? "window.jsonl" : "window.csv");
  ASSERT_TRUE(QFileInfo::exists(saved));

  experiment->B_copyCommand->click();
  const QString command = QApplication::clipboard()->text();
  // Compared as text before it is run, so a wrong command is told apart from a wrong record file.
  EXPECT_EQ(command.toStdString(),
            BatchCommandLine(*experiment->Sweep(),
                             c.Jsonl ? TRecordFormat::Jsonl : TRecordFormat::Csv,
                             c.Jsonl ? "sweep.jsonl" : "sweep.csv"));
  const TRunnerResult runner = RunCommandLine(command, folder.path());
  ASSERT_EQ(runner.Status, 0) << runner.Error.toStdString();
  const QByteArray expected = BytesOf(folder.filePath(c.Jsonl ? "sweep.jsonl" : "sweep.csv"));
  // Without this, two empty files would pass as equal below.
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_TRUE(BytesOf(saved) == expected) << command.toStdString();
  EXPECT_TRUE(runner.Error.contains(QString::fromStdString(SummaryTable(experiment->Summaries()))))
      << runner.Error.toStdString();
}

// The first case has nine thresholds and two centre modes, so 18 settings of three runs, 54 runs
// in all. 0:1600:800 reads first, last and step: 0, 800 and 1600 agents, the last filling the 40
// by 40 grid. The seed 9007199254740991 is 2^53 - 1, the largest one accepted; BadValue tries the
// next number.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, SweepRecords,
    ::testing::Values(
        TSweepCase{"BothCentresAllThresholds", "0:8", "800", 2, "3", "3000", "1", false, false},
        TSweepCase{"TenCentresStepsTwoCounts", "2,5", "200,1400", 0, "2", "400", "77", true,
                   false},
        TSweepCase{"MiddleEmptyAndFullGrids", "3", "0:1600:800", 1, "2", "300",
                   "9007199254740991", false, true},
        TSweepCase{"MiddleStepsJsonLines", "8", "800", 1, "2", "50", "5", true, true}),
    [](const ::testing::TestParamInfo<TSweepCase>& sweep) { return sweep.param.Name; });

// Before any sweep, with the seed left to the clock, Copy Command takes a seed from the clock and
// puts it in the field, so that Run makes the sweep of the command.
TEST_F(ExperimentWindowTest, CommandBeforeTheFirstSweepIsTheSweepRunMakes) {
  Fill({"4", "700", 1, "3", "200", "", false, false});
  experiment->B_copyCommand->click();
  const QString command = QApplication::clipboard()->text();
  const QString seed = experiment->Edit_seed->text();
  ASSERT_FALSE(seed.isEmpty());
  // The spaces around the seed keep a longer number that merely begins with the same digits from
  // matching.
  EXPECT_TRUE(command.contains(" --seed " + seed + " ")) << command.toStdString();
  RunToEnd();
  EXPECT_EQ(QString::number(experiment->Sweep()->Seed), seed);
  experiment->B_copyCommand->click();
  // The same text after the run shows that Run kept the seed in the field and did not take a new
  // one from the clock.
  EXPECT_EQ(QApplication::clipboard()->text(), command);
}

// The cluster script, run where sbatch makes its array's tasks one after another, merges into the
// very file the window saves.
TEST_F(ExperimentWindowTest, ClusterScriptMergesIntoTheWindowsRecords) {
  // Two thresholds, one agent count and two centre modes make four settings; with five runs each
  // that is 20 runs, which 16 shards cannot share evenly.
  Fill({"1,6", "400", 2, "5", "500", "31", false, false});
  RunToEnd();
  const QString saved = SaveRecords("window.csv");

  QDir(folder.path()).mkpath("bin");
  QDir(folder.path()).mkpath("cluster");
  // The script calls the runner by its plain name, so a link of that name in a folder on PATH
  // leads it to the built one.
  ASSERT_TRUE(QFile::link(SEGREGATION_BATCH_PROGRAM, folder.filePath("bin/segregation-batch")));
  QFile sbatch(folder.filePath("bin/sbatch"));
  ASSERT_TRUE(sbatch.open(QIODevice::WriteOnly));
  // Reads the array range and the CPU count from the script's own #SBATCH lines. A range such as
  // 0-15 gives first=0, last=15 and a task count of 16. Under set -eu a call without --wait, or a
  // task that fails, ends it with an error that reaches the exit code checked below.
  sbatch.write(
      "#!/usr/bin/env bash\n"
      "# sbatch --wait SCRIPT, as one node that makes the array's tasks one after another\n"
      "set -eu\n"
      "[ \"$1\" = --wait ]\n"
      "script=$2\n"
      "range=$(sed -n 's/^#SBATCH --array=//p' \"$script\")\n"
      "cpus=$(sed -n 's/^#SBATCH --cpus-per-task=//p' \"$script\")\n"
      "first=${range%-*} last=${range#*-}\n"
      "for ((i = first; i <= last; i++)); do\n"
      "  SLURM_ARRAY_TASK_ID=$i SLURM_ARRAY_TASK_COUNT=$((last - first + 1)) \\\n"
      "    SLURM_CPUS_PER_TASK=$cpus bash \"$script\"\n"
      "done\n");
  sbatch.close();
  // A newly written file is not executable, and the lookup through PATH would pass over it.
  sbatch.setPermissions(sbatch.permissions() | QFileDevice::ExeOwner);

  dialogs.FilePath = folder.filePath("cluster/sweep.sh");
  experiment->B_saveClusterScript->click();
  ASSERT_TRUE(QFileInfo(dialogs.FilePath).isExecutable());
  QProcess script;
  // The shards and the merged sweep.csv land in a folder of their own, away from window.csv.
  script.setWorkingDirectory(folder.filePath("cluster"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Put in front, so that this sbatch is found before one the machine may have installed.
  environment.insert("PATH", folder.filePath("bin") + ":" + environment.value("PATH"));
  script.setProcessEnvironment(environment);
  script.start(dialogs.FilePath, {});
  ASSERT_TRUE(script.waitForFinished(300000));
  ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
  EXPECT_EQ(QDir(folder.filePath("cluster")).entryList({"part-*.csv"}).size(), 16)
      << "twenty runs in sixteen shards";
  EXPECT_TRUE(BytesOf(folder.filePath("cluster/sweep.csv")) == BytesOf(saved));
}

// Records, chart and script are written whole or not at all: a full disk or a folder in the way
// is told in an error box, nothing is left behind and an older file keeps its contents.
TEST_F(ExperimentWindowTest, SavesThatFailLeaveNoFileAndTheOlderOneAsItWas) {
  Fill({"2,3", "500", 2, "4", "300", "19", true, false});
  RunToEnd();
  const std::vector<std::pair<const char*, QPushButton*>> saves{
      {"Save Records", experiment->B_saveRecords},
      {"Save Chart", experiment->B_saveChart},
      {"Save Cluster Script", experiment->B_saveClusterScript}};
  for (const auto& [name, button] : saves) {
    for (const bool full : {true, false}) {
      SCOPED_TRACE(std::string(name) + (full ? " on a full disk" : " onto a folder"));
      // Each of the six rounds gets a fresh file system, so a disk filled in one round cannot
      // affect the next.
      test::TScratchMount scratch(64);
      if (!scratch.Ready()) {
        GTEST_SKIP() << "needs root for a scratch file system: " << scratch.Problem();
      }
      const QByteArray older = "contents of an older file\n";
      ASSERT_TRUE(QDir().mkpath(scratch.FilePath("out")));
      {
        // Written before the disk is filled, as it would not fit afterwards. The inner block
        // closes the file, so its contents are flushed by then.
        QFile file(scratch.FilePath("out/older"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
      }
      if (full) {
        ASSERT_TRUE(scratch.FillUp("filler"));
      }
      // On the full disk the target is the older file itself, which must survive the failed
      // overwrite. In the other round the target is the folder that holds it.
      dialogs.FilePath = full ? scratch.FilePath("out/older") : scratch.FilePath("out");
      // Hidden entries are listed too, so a temporary file with a leading dot would show up in the
      // comparison after the save.
      const QStringList before = QDir(scratch.FilePath("out"))
                                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
      button->click();
      const std::vector<test::TBoxSeen> seen = boxes.Take();
      ASSERT_EQ(seen.size(), 1U);
      EXPECT_EQ(seen[0].Icon, QMessageBox::Critical);
      EXPECT_EQ(seen[0].Text, "'" + dialogs.FilePath + "' could not be written: " +
                                  (full ? "No space left on device." : "it is a folder."));
      EXPECT_EQ(QDir(scratch.FilePath("out"))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                before);
      QFile file(scratch.FilePath("out/older"));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), older);
    }
  }
}

// --- A run of the sweep in the main window --------------------------------------------------------

// A setting's row opens its runs; a double-click on one sets the main window up with its settings
// and seed, and the main window's run is the runner's run of that seed, step for step.
TEST_F(ExperimentWindowTest, RunOpenedFromARowIsTheRunnersSeriesOfItsSeed) {
  // Two centre modes, one agent count and two thresholds make four rows, and index 3 is the last
  // of them.
  Fill({"2,5", "600", 2, "3", "150", "8", false, false});
  RunToEnd();
  ASSERT_EQ(experiment->Table->rowCount(), 4);
  const int setting = 3;  // middle, 5/8
  QTableWidget* table = experiment->Table;
  // Item rectangles are in the viewport's coordinates, so the clicks go to the viewport and not to
  // the table.
  const QRect cell = table->visualItemRect(table->item(setting, 1));
  DoubleClick(table->viewport(), cell.center());
  ASSERT_NE(experiment->RunsDialog, nullptr);
  ASSERT_TRUE(experiment->RunsDialog->isVisible());
  QTableView* runs = experiment->RunsView;
  ASSERT_EQ(runs->model()->rowCount(), 3);
  // The second run of the setting; its seed is shown in column 1 of the runs view and is what the
  // main window must take over.
  const TRunRecord& chosen = experiment->RunsOf()[setting][1];
  EXPECT_EQ(runs->model()->index(1, 1).data().toString(), QString::number(chosen.Seed));

  const QRect row = runs->visualRect(runs->model()->index(1, 0));
  DoubleClick(runs->viewport(), row.center());
  EXPECT_EQ(form->Edit_anzAg->text(), "600");
  EXPECT_FALSE(form->CB_mCent->isChecked());
  EXPECT_EQ(form->TrB_thresh->value(), 5);
  EXPECT_EQ(form->World().RunSeed(), chosen.Seed);
  // The window's run goes on by itself past the runner's step limit.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form->History().size() >= 150 || !form->Timer1->isActive(); }, 60000));
  // Still active means that the 150 steps were reached first. The run may have gone a little past
  // them, and the surplus is cut off when the records are built.
  if (form->Timer1->isActive()) {
    window->A_startStop->trigger();
  }

  QProcess runner;
  const QString records = folder.filePath("run.csv");
  // Takes the seed of the one run with --run-seed instead of the seed of a sweep, with the same
  // settings and step limit as the sweep above.
  runner.start(SEGREGATION_BATCH_PROGRAM,
               {"--run-seed", QString::number(chosen.Seed), "--series", "--agents", "600",
                "--centres", "middle", "--threshold", "5", "--max-steps", "150", "--quiet",
                "--out", records});
  ASSERT_TRUE(runner.waitForFinished(60000));
  ASSERT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();

  // The runner's command line as a spec, from which the header of the expected file is made. It
  // has to follow the arguments above, or the texts can differ before the first step.
  TSweepSpec spec;
  spec.Agents = {600};
  spec.TenCenters = {false};
  spec.ThresholdEighths = {5};
  spec.RunSeeds = {chosen.Seed};
  spec.Runs = 1;
  spec.MaxSteps = 150;
  spec.Series = true;
  std::string windowRun = SweepRecordHeader(spec, {}, TRecordFormat::Csv);
  const TRunSettings settings{600, false, 5, chosen.Seed};
  const std::size_t steps = std::min<std::size_t>(form->History().size(), 150);
  for (std::size_t i = 0; i < steps; ++i) {
    AppendStepRecord(windowRun, TRecordFormat::Csv, settings, 0, chosen.Seed, form->History()[i]);
  }
  EXPECT_EQ(windowRun, BytesOf(records).toStdString());
  // Ties the third party in: the sweep's own record of this run, made under the same limit of 150,
  // counts as many steps.
  EXPECT_EQ(steps, static_cast<std::size_t>(chosen.Steps));
}

// --- Cancel and close -----------------------------------------------------------------------------

// A sweep of over a million runs asks first; Cancel stops it soon, leaves no thread running and no
// file, and what was done stays shown, marked as partial.
TEST_F(ExperimentWindowTest, CancelStopsLeavingNoThreadNoFileAndPartialResults) {
  // Nine thresholds times two centre modes times 60,000 runs give the 1,080,000 of the question.
  Fill({"0:8", "800", 2, "60000", "3000", "3", false, false});
  confirm = false;
  QTest::mouseClick(experiment->B_run, Qt::LeftButton);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains("1,080,000 runs")) << questions[0].toStdString();
  EXPECT_FALSE(experiment->Running()) << "refused: nothing started";
  EXPECT_FALSE(experiment->Sweep());
  EXPECT_EQ(SweepThreads(), 0);

  confirm = true;
  experiment->Spin_threads->setValue(3);
  QTest::mouseClick(experiment->B_run, Qt::LeftButton);
  ASSERT_TRUE(experiment->Running());
  // The threads start some time after the click, so their number is waited for: three workers and
  // the one that drives them.
  EXPECT_TRUE(QTest::qWaitFor([] { return SweepThreads() == 4; }, 10000))
      << SweepThreads() << " threads, where one drives three that make runs";
  // Enough runs for the first setting to have figures, yet far from its 60,000, so that the cancel
  // finds it half done.
  ASSERT_TRUE(QTest::qWaitFor([&] { return experiment->Summaries()[0].Runs >= 100; }, 60000));
  EXPECT_FALSE(experiment->B_saveRecords->isEnabled());
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(experiment->B_cancel, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !experiment->Running(); }, 10000));
  std::printf("cancelled in %lld ms\n", static_cast<long long>(clock.elapsed()));
  // Checked without another wait: once Running() is false the threads must be gone already.
  EXPECT_EQ(SweepThreads(), 0);

  EXPECT_TRUE(experiment->Partial());
  EXPECT_TRUE(experiment->Lbl_progress->text().startsWith("partial"))
      << experiment->Lbl_progress->text().toStdString();
  EXPECT_LT(experiment->Progress->value(), experiment->Progress->maximum());
  const TSettingSummary& first = experiment->Summaries()[0];
  ASSERT_GE(first.Runs, 100);
  ASSERT_LT(first.Runs, 60000);
  // With 137 runs made, for example, the cell reads "137 of 60000, partial".
  EXPECT_EQ(experiment->Table->item(0, 3)->text(), QString("%1 of 60000, partial").arg(first.Runs));
  EXPECT_EQ(experiment->Table->item(0, 8)->text(),
            QString::number(first.MeanLikeShare(), 'f', 2) + " %")
      << "the figures of the runs made";
  // Runs are expected setting by setting, so the second setting has none while the first is
  // unfinished. Its row then shows no partial mark and no mean, rather than a mean of zero.
  EXPECT_EQ(experiment->Table->item(1, 3)->text(), "0 of 60000");
  EXPECT_EQ(experiment->Table->item(1, 8)->text(), "");
  // A setting without runs adds no point, which leaves one line with one point out of 18 settings.
  ASSERT_EQ(experiment->Chart_likeShare->Series().size(), 1U);
  EXPECT_EQ(experiment->Chart_likeShare->Series()[0].Points.size(), 1U);
  EXPECT_TRUE(experiment->Chart_likeShare->Series()[0].Points[0].Text.contains("partial"));

  EXPECT_FALSE(experiment->B_saveRecords->isEnabled()) << "no whole file of a partial sweep";
  // A click on a disabled button does nothing, so the handler is called directly to show that it
  // refuses by itself, before any dialog opens.
  experiment->SaveRecordsClick();
  EXPECT_EQ(dialogs.FileDialogs, 0);
  EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(ExperimentWindowTest, ClosingWhileASweepRunsAsksThenCancels) {
  // 18 settings of 1,000 runs: long enough to be still running at the close, and few enough to
  // start without a question. The one question counted below is therefore the close's.
  Fill({"0:8", "800", 2, "1000", "3000", "4", false, false});
  QTest::mouseClick(experiment->B_run, Qt::LeftButton);
  ASSERT_TRUE(experiment->Running());
  confirm = false;
  experiment->close();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(experiment->isVisible());
  EXPECT_TRUE(experiment->Running());

  confirm = true;
  experiment->close();
  EXPECT_EQ(questions.size(), 2);
  EXPECT_FALSE(experiment->isVisible());
  // Looked at before any events are handled, so close() itself has to wait for the threads.
  // Running() may turn false only once events are handled, hence the wait after it.
  EXPECT_EQ(SweepThreads(), 0) << "the sweep's threads ended with the close";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !experiment->Running(); }, 5000));
  EXPECT_TRUE(experiment->Partial());
}

// --- Refusals -------------------------------------------------------------------------------------

struct TBadValue {
  // The runner's name for the option, and also the key that finds the matching field and error
  // label in the test.
  const char* Option;
  const char* Text;
};

void PrintTo(const TBadValue& c, std::ostream* os) {
  *os << c.Option << " '" << c.Text << "'";
}

class BadValue : public ExperimentWindowTest, public ::testing::WithParamInterface<TBadValue> {};

// Each refused value shows the runner's message for it beside its field, and Run stays off.
TEST_P(BadValue, IsRefusedWithTheRunnersMessageAndNothingStarts) {
  const TBadValue& c = GetParam();
  const std::map<std::string, std::pair<QLineEdit*, QLabel*>> fields{
      {"--threshold", {experiment->Edit_thresholds, experiment->Lbl_thresholdsError}},
      {"--agents", {experiment->Edit_agents, experiment->Lbl_agentsError}},
      {"--runs", {experiment->Edit_runs, experiment->Lbl_runsError}},
      {"--max-steps", {experiment->Edit_maxSteps, experiment->Lbl_maxStepsError}},
      {"--seed", {experiment->Edit_seed, experiment->Lbl_seedError}},
  };
  const auto [edit, error] = fields.at(c.Option);
  // All fields are valid first and Run is on, so the single value typed next is what turns it off.
  Fill({});
  ASSERT_TRUE(experiment->B_run->isEnabled());
  edit->setText(QString::fromUtf8(c.Text));

  QProcess runner;
  // The runner gets the same text as one argument, an empty one included, and must refuse it with
  // exit code 2.
  runner.start(SEGREGATION_BATCH_PROGRAM, {c.Option, QString::fromUtf8(c.Text), "--quiet", "--out",
                                           folder.filePath("none.csv")});
  ASSERT_TRUE(runner.waitForFinished(60000));
  EXPECT_EQ(runner.exitCode(), 2);
  const QString said = QString::fromUtf8(runner.readAllStandardError()).trimmed();
  // The window shows the message without the program name that the runner puts in front.
  EXPECT_EQ(("segregation-batch: " + error->text()).toStdString(), said.toStdString());
  EXPECT_FALSE(experiment->B_run->isEnabled());
  // Called directly, since a click on the disabled button would prove nothing about the handler.
  experiment->RunClick();
  EXPECT_FALSE(experiment->Running());
  EXPECT_FALSE(experiment->Sweep());
  EXPECT_EQ(SweepThreads(), 0);
  for (const auto& [option, other] : fields) {
    if (other.second != error) {
      EXPECT_TRUE(other.second->text().isEmpty()) << option;
    }
  }
}

// Several values lie just past a limit: threshold 9 after 8 eighths, 1601 agents for 1600 cells,
// and a seed of 2^53. 5:2 runs backwards and 200:1600:0 has a step of zero. An empty threshold is
// refused, while an empty seed would be accepted and taken from the clock.
INSTANTIATE_TEST_SUITE_P(
    Values, BadValue,
    ::testing::Values(TBadValue{"--threshold", "9"}, TBadValue{"--threshold", ""},
                      TBadValue{"--threshold", "5:2"}, TBadValue{"--threshold", "3,,4"},
                      TBadValue{"--agents", "1601"}, TBadValue{"--agents", "-1"},
                      TBadValue{"--agents", "eight"}, TBadValue{"--agents", "200:1600:0"},
                      TBadValue{"--runs", "0"}, TBadValue{"--runs", "0x10"},
                      TBadValue{"--max-steps", "0"}, TBadValue{"--max-steps", "99999999999"},
                      TBadValue{"--seed", "9007199254740992"}, TBadValue{"--seed", "-1"}));

// --- Charts ---------------------------------------------------------------------------------------

// A line per centre mode and agent count through the medians, its band the quartiles; hovering a
// point tells its values; the charts save as PNG and SVG.
TEST_F(ExperimentWindowTest, ChartsShowEverySettingAndSaveAsPictures) {
  // Three thresholds, two agent counts and two centre modes make 12 settings, drawn as four lines
  // of three points.
  Fill({"2,4,6", "300,900", 2, "4", "400", "12", false, false});
  RunToEnd();
  const std::vector<TSweepChart::TSeries>& series = experiment->Chart_likeShare->Series();
  ASSERT_EQ(series.size(), 4U);
  EXPECT_EQ(series[0].Name, "ten, 300 agents");
  EXPECT_EQ(series[3].Name, "middle, 900 agents");
  EXPECT_FALSE(series[0].Dashed);
  EXPECT_TRUE(series[3].Dashed);
  // The last summary and the last point of the last line are the same setting, so their values can
  // be compared directly.
  const TSettingSummary& last = experiment->Summaries().back();  // middle, 900, 6/8
  const TSweepChart::TPoint& point = series[3].Points.back();
  ASSERT_EQ(series[3].Points.size(), 3U);
  EXPECT_EQ(point.ThresholdEighths, 6);
  // The quartiles come in rising order: index 0 is the lower one, 1 the median and 2 the upper
  // one.
  EXPECT_EQ(point.Middle, (*last.LikeShareQuartiles())[1]);
  EXPECT_EQ(point.Low, (*last.LikeShareQuartiles())[0]);
  EXPECT_EQ(point.High, (*last.LikeShareQuartiles())[2]);

  TSweepChart* chart = experiment->Chart_likeShare;
  // The position depends on the size of the chart, so the same size is passed here and to
  // TextNear. Two pixels off still finds the point.
  const QPointF at = chart->PointPosition(series[3], point, chart->size());
  const auto text = chart->TextNear(at + QPointF(2, -2), chart->size());
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->contains("middle, 900 agents")) << text->toStdString();
  EXPECT_TRUE(text->contains(QString::number(last.MeanLikeShare(), 'f', 2))) << text->toStdString();
  // Another point may lie 40 pixels away, so a text there is allowed as long as it is not this
  // point's.
  EXPECT_FALSE(chart->TextNear(at + QPointF(40, 40), chart->size()) &&
               *chart->TextNear(at + QPointF(40, 40), chart->size()) == *text);

  // Looks in the steps chart for a point of each setting, matching mode and agent count by the
  // line's name and the threshold by the point. It must be there exactly when the setting has step
  // quartiles.
  for (const TSettingSummary& s : experiment->Summaries()) {
    bool found = false;
    for (const auto& line : experiment->Chart_steps->Series()) {
      for (const auto& p : line.Points) {
        found = found || (line.Name.startsWith(s.Settings.TenCenters ? "ten" : "middle") &&
                          line.Name.contains(QString::number(s.Settings.Agents)) &&
                          p.ThresholdEighths == s.Settings.ThresholdEighths);
      }
    }
    EXPECT_EQ(found, s.StepQuartiles().has_value())
        << "steps of the settings whose runs stopped, of no other";
  }

  dialogs.FilePath = folder.filePath("chart.png");
  experiment->B_saveChart->click();
  const QImage png(dialogs.FilePath);
  EXPECT_EQ(png.size(), experiment->ChartImage().size());
  // Images of different pixel formats do not compare equal, so the chart's image is first brought
  // to the format the file was loaded in.
  EXPECT_TRUE(png == experiment->ChartImage().convertToFormat(png.format()));
  dialogs.FilePath = folder.filePath("chart.svg");
  experiment->B_saveChart->click();
  const QByteArray svg = BytesOf(dialogs.FilePath);
  EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
  // Finding the line's name shows that the SVG keeps its labels as text and not as outlines.
  EXPECT_TRUE(svg.contains("middle, 900 agents"));
}

}  // namespace
}  // namespace segregation
