/*
 * Turns the window's fields into a sweep of settings, hands its plan to a worker and gathers the
 * runs that come back. RunClick lays out summaries_, runs_ and the table rows under one shared
 * setting index; Taken adds each batch to them and Ended closes the sweep. Rows, charts and
 * buttons are derived anew from this state and from running_, partial_ and recordsError_, so these
 * are set before the Show methods and UpdateButtons are called. Once a sweep exists, saved files
 * and command texts follow it, not the fields.
 */
#include "experiment_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <thread>

#include "number_text.h"
#include "random_source.h"
#include "sweep_chart.h"
#include "sweep_command.h"
#include "sweep_settings.h"
#include "whole_file.h"

namespace segregation {
namespace {

// The window's clock, in seconds.
double Now() {
  // Started by the first call, so a single reading means nothing by itself; callers subtract two
  // of them. The timer is static, which gives every caller the same origin.
  static QElapsedTimer clock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

QString Number(double value, int decimals) {
  return QString::number(value, 'f', decimals);
}

// A quartile of steps: whole, or with the half or quarter it falls on.
QString StepsText(double steps) {
  return QString::fromStdString(FloatToStr(steps, "."));
}

// Three eighths, for example, read "3/8 37.5%". The last percent sign has no digit after it, so
// arg() leaves it in the text.
QString ThresholdText(int eighths) {
  return QStringLiteral("%1/8 %2%")
      .arg(eighths)
      .arg(QString::fromStdString(FloatToStr(TRunSettings::ThresholdPercentOf(eighths), ".")));
}

// The length is passed with the bytes, so the text does not depend on a terminating null.
QString CentresText(bool tenCenters) {
  return QString::fromUtf8(CentresName(tenCenters).data(),
                           static_cast<qsizetype>(CentresName(tenCenters).size()));
}

// The columns of the results table.
enum TColumn {
  // The order is that of ColumnNames. ShowSetting also blanks everything from ColStopped to the
  // end for a setting without figures, so a column that must stay filled belongs before
  // ColStopped.
  ColCentres,
  ColAgents,
  ColThreshold,
  ColRuns,
  ColStopped,
  ColStepsQ1,
  ColStepsMedian,
  ColStepsQ3,
  ColLikeMean,
  ColLikeError,
  ColLikeQ1,
  ColLikeMedian,
  ColLikeQ3,
  ColDistance,
  ColumnCount
};

// Read as UTF-8 because of the plus-minus sign. A name too few would leave a null pointer at the
// end without a compile error, so a new column needs its name here as well.
const char* const ColumnNames[ColumnCount] = {
    "centres",        "agents",         "threshold",       "runs",
    "stopped",        "steps q1",       "steps median",    "steps q3",
    "like share",     "± s.e.",         "like q1",         "like median",
    "like q3",        "centre distance"};

// The runs of one setting: seed, stopped, steps and like share at the end.
class TRunsModel final : public QAbstractTableModel {
 public:
  // The model holds its own copy of the runs: batches that arrive while the dialog is open do not
  // change the rows under the view.
  TRunsModel(std::vector<TRunRecord> runs, QObject* parent)
      : QAbstractTableModel(parent), runs_(std::move(runs)) {}
  // A table has no rows below a cell, so a valid parent gets 0; the same holds for the columns.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(runs_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole) {
      return {};
    }
    if (role == Qt::TextAlignmentRole) {
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    const TRunRecord& run = runs_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
      case 0:
        return index.row();
      case 1:
        // Given as text, so that the view's delegate does not put the locale's digit grouping into
        // the seed, as it may for the step count.
        return QString::number(run.Seed);
      case 2:
        return run.Stopped ? QStringLiteral("yes") : QStringLiteral("no");
      case 3:
        return run.Steps;
      default:
        return Number(run.Last.LikeShare, 2) + " %";
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
      return {};
    }
    // Indexed by the section without a check, so the names must be as many as columnCount reports.
    static const char* const names[] = {"run", "seed", "stopped", "steps", "like share"};
    return QString::fromLatin1(names[section]);
  }

 private:
  std::vector<TRunRecord> runs_;
};

// The line colours of the charts, one per agent count.
QColor SeriesColour(std::size_t index) {
  // The ninth agent count (index 8) gets the first colour again.
  static const QColor colours[] = {QColor(31, 119, 180), QColor(214, 39, 40),
                                   QColor(44, 160, 44),  QColor(148, 103, 189),
                                   QColor(255, 127, 14), QColor(140, 86, 75),
                                   QColor(227, 119, 194), QColor(23, 190, 207)};
  return colours[index % std::size(colours)];
}

// The size of one chart in a saved picture; the two are stacked, so the picture is 760 by 600.
constexpr int ChartPictureWidth = 760;
constexpr int ChartPictureHeight = 300;

}  // namespace

// Qt::Window makes this a window of its own even with a parent. The callbacks hold `this`, which
// is why the destructor has to end the thread's work first.
TExperimentWindow::TExperimentWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      thread_(this, {[this](std::vector<TTakenRun> runs, std::int64_t) { Taken(std::move(runs)); },
                     [this](bool complete, QString error) { Ended(complete, error); }}) {
  setWindowTitle(QStringLiteral("Experiment"));
  // Kept as a replaceable function, so that the question can be answered without a message box.
  AskConfirm = [this](const QString& question) {
    return QMessageBox::question(this, QStringLiteral("Experiment"), question) ==
           QMessageBox::Yes;
  };
  CreateControls();
  // The fields got their first texts before their signals were connected, so the button states
  // have to be worked out here once. It must follow CreateControls, whose widgets it reads.
  Validate();
  // Without summaries this gives both charts empty series and their default scales.
  ShowCharts();
  resize(980, 760);
}

TExperimentWindow::~TExperimentWindow() {
  // Cancelling first keeps the wait from lasting as long as the rest of the sweep.
  thread_.Cancel();
  thread_.Wait();
}

// Builds the window from top to bottom and connects the signals last, so no handler runs while
// some controls are still null.
void TExperimentWindow::CreateControls() {
  auto* layout = new QVBoxLayout(this);

  auto* fields = new QGridLayout;
  int row = 0;
  // Adds one row: the label, the field, and a third column that holds either an error label or a
  // hint. A hint given together with an error label is not shown. The buddy makes the label's
  // shortcut letter move the focus to the field.
  const auto addField = [&](const QString& name, QWidget* field, QLabel** error,
                            const QString& hint) {
    auto* label = new QLabel(name, this);
    label->setBuddy(field);
    fields->addWidget(label, row, 0);
    fields->addWidget(field, row, 1);
    if (error != nullptr) {
      *error = new QLabel(this);
      (*error)->setStyleSheet(QStringLiteral("color: #b00000"));
      (*error)->setWordWrap(true);
      fields->addWidget(*error, row, 2);
    } else if (!hint.isEmpty()) {
      fields->addWidget(new QLabel(hint, this), row, 2);
    }
    ++row;
  };
  Edit_thresholds = new QLineEdit(QStringLiteral("0:8"), this);
  Edit_thresholds->setToolTip(QStringLiteral("eighths, 0 to 8: a value, a list 2,3,5 or a range 0:8"));
  addField(QStringLiteral("&Thresholds:"), Edit_thresholds, &Lbl_thresholdsError, {});
  Edit_agents = new QLineEdit(QStringLiteral("800"), this);
  Edit_agents->setToolTip(
      QStringLiteral("0 to 1600: a count, a list 200,800,1400 or a range 200:1600:200"));
  addField(QStringLiteral("&Agent counts:"), Edit_agents, &Lbl_agentsError, {});
  CB_centres = new QComboBox(this);
  // SpecFromFields hands the chosen text itself to CentresOf, so these words must be ones that it
  // accepts. Index 2 is "both".
  CB_centres->addItems({QStringLiteral("ten"), QStringLiteral("middle"), QStringLiteral("both")});
  CB_centres->setCurrentIndex(2);
  addField(QStringLiteral("&Centres:"), CB_centres, nullptr,
           QStringLiteral("ten random centres, the middle cell, or both"));
  Edit_runs = new QLineEdit(QStringLiteral("100"), this);
  addField(QStringLiteral("&Runs per setting:"), Edit_runs, &Lbl_runsError, {});
  Edit_maxSteps = new QLineEdit(QStringLiteral("3000"), this);
  Edit_maxSteps->setToolTip(QStringLiteral("a run still going after this many steps has not stopped"));
  addField(QStringLiteral("Step &limit:"), Edit_maxSteps, &Lbl_maxStepsError, {});
  Edit_seed = new QLineEdit(this);
  Edit_seed->setPlaceholderText(QStringLiteral("from the clock"));
  Edit_seed->setToolTip(QStringLiteral("0 to 9007199254740991; empty: one from the clock"));
  addField(QStringLiteral("S&eed:"), Edit_seed, &Lbl_seedError, {});
  CB_records = new QComboBox(this);
  // SpecFromFields goes by the position: index 1 means a record per step. The format box below
  // works the same way, index 1 being JSON lines.
  CB_records->addItems({QStringLiteral("one per run"), QStringLiteral("one per step")});
  addField(QStringLiteral("Rec&ords:"), CB_records, nullptr, {});
  CB_format = new QComboBox(this);
  CB_format->addItems({QStringLiteral("CSV"), QStringLiteral("JSON lines")});
  addField(QStringLiteral("&Format:"), CB_format, nullptr, {});
  Spin_threads = new QSpinBox(this);
  // hardware_concurrency may return 0 when the number is not known, hence the lower bound of 1.
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  Spin_threads->setRange(1, 1024);
  // Leaves one core to the rest of the system: 7 threads on 8 cores, but still 1 on a single core.
  Spin_threads->setValue(std::max(1, cores - 1));
  addField(QStringLiteral("T&hreads:"), Spin_threads, nullptr,
           QStringLiteral("of %1 cores").arg(cores));
  fields->setColumnStretch(2, 1);
  fields->setColumnMinimumWidth(1, 160);
  layout->addLayout(fields);

  auto* buttons = new QHBoxLayout;
  B_run = new QPushButton(QStringLiteral("&Run"), this);
  B_cancel = new QPushButton(QStringLiteral("Ca&ncel"), this);
  B_copyCommand = new QPushButton(QStringLiteral("Copy Co&mmand"), this);
  B_saveRecords = new QPushButton(QStringLiteral("&Save Records..."), this);
  B_saveChart = new QPushButton(QStringLiteral("Save Char&t..."), this);
  B_saveClusterScript = new QPushButton(QStringLiteral("Save Cl&uster Script..."), this);
  for (QPushButton* button :
       {B_run, B_cancel, B_copyCommand, B_saveRecords, B_saveChart, B_saveClusterScript}) {
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);

  auto* progress = new QHBoxLayout;
  Progress = new QProgressBar(this);
  // A range of 0 to 0 would show Qt's moving busy bar; 0 to 1 at value 0 shows an empty one.
  Progress->setRange(0, 1);
  Progress->setValue(0);
  Progress->setTextVisible(false);
  Lbl_progress = new QLabel(QStringLiteral("no sweep yet"), this);
  Lbl_sweep = new QLabel(this);
  // Lets the user select the seed and copy it.
  Lbl_sweep->setTextInteractionFlags(Qt::TextSelectableByMouse);
  progress->addWidget(Progress, 1);
  progress->addWidget(Lbl_progress, 1);
  progress->addWidget(Lbl_sweep);
  layout->addLayout(progress);

  auto* results = new QSplitter(Qt::Vertical, this);
  Table = new QTableWidget(0, ColumnCount, results);
  QStringList names;
  for (const char* name : ColumnNames) {
    names << QString::fromUtf8(name);
  }
  Table->setHorizontalHeaderLabels(names);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->verticalHeader()->setVisible(false);
  Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Table->setToolTip(QStringLiteral("double-click a setting for its runs"));
  auto* charts = new QWidget(results);
  auto* chartsLayout = new QHBoxLayout(charts);
  chartsLayout->setContentsMargins(0, 0, 0, 0);
  Chart_likeShare = new TSweepChart(QStringLiteral("Like share at the end: median and quartiles"),
                                    QStringLiteral("like share %"), charts);
  Chart_steps = new TSweepChart(QStringLiteral("Steps to stop: median and quartiles"),
                                QStringLiteral("steps"), charts);
  chartsLayout->addWidget(Chart_likeShare);
  chartsLayout->addWidget(Chart_steps);
  results->addWidget(Table);
  results->addWidget(charts);
  results->setStretchFactor(0, 1);
  results->setStretchFactor(1, 1);
  layout->addWidget(results, 1);

  // The combo boxes are left out: they offer fixed choices and cannot make the fields invalid.
  for (QLineEdit* edit : {Edit_thresholds, Edit_agents, Edit_runs, Edit_maxSteps, Edit_seed}) {
    connect(edit, &QLineEdit::textChanged, this, &TExperimentWindow::Validate);
  }
  connect(B_run, &QPushButton::clicked, this, &TExperimentWindow::RunClick);
  connect(B_cancel, &QPushButton::clicked, this, &TExperimentWindow::CancelClick);
  connect(B_copyCommand, &QPushButton::clicked, this, &TExperimentWindow::CopyCommandClick);
  connect(B_saveRecords, &QPushButton::clicked, this, &TExperimentWindow::SaveRecordsClick);
  connect(B_saveChart, &QPushButton::clicked, this, &TExperimentWindow::SaveChartClick);
  connect(B_saveClusterScript, &QPushButton::clicked, this,
          &TExperimentWindow::SaveClusterScriptClick);
  // The row number is used as the setting's index, so the rows must stay in the order of
  // summaries_; sorting the table would open the wrong runs.
  connect(Table, &QTableWidget::cellActivated, this, [this](int setting, int) { OpenRuns(setting); });
  B_run->setDefault(true);
  const QString ofSweep =
      QStringLiteral(" of the sweep shown, or of the fields before the first sweep");
  B_copyCommand->setToolTip(QStringLiteral("the segregation-batch command line") + ofSweep);
  B_saveClusterScript->setToolTip(QStringLiteral("a Slurm job array script") + ofSweep);
}

// --- The fields ----------------------------------------------------------------------------------

std::optional<TSweepSpec> TExperimentWindow::SpecFromFields() {
  // Every field is read even after one was refused, so each shows its own error at once. A refused
  // field keeps its default in `spec`, which does not matter because nothing is returned then.
  TSweepSpec spec;
  bool valid = true;
  // Runs one reader on a field's text and shows its refusal beside the field, or clears the
  // earlier one. Other exceptions than TOptionError pass through to the caller.
  const auto read = [&valid](QLineEdit* edit, QLabel* error, const auto& reader) {
    try {
      reader(edit->text().toStdString());
      error->clear();
    } catch (const TOptionError& refusal) {
      error->setText(QString::fromStdString(refusal.what()));
      valid = false;
    }
  };
  const int most = std::numeric_limits<int>::max();
  read(Edit_thresholds, Lbl_thresholdsError,
       [&](const std::string& t) { spec.ThresholdEighths = ReadThresholds(t); });
  read(Edit_agents, Lbl_agentsError, [&](const std::string& t) { spec.Agents = ReadAgents(t); });
  read(Edit_runs, Lbl_runsError,
       [&](const std::string& t) { spec.Runs = ReadCount("--runs", t, 1, most); });
  read(Edit_maxSteps, Lbl_maxStepsError,
       [&](const std::string& t) { spec.MaxSteps = ReadCount("--max-steps", t, 1, most); });
  // Optional, so that an empty field can be told from a typed 0, which is a seed like any other.
  std::optional<std::uint64_t> seed;
  read(Edit_seed, Lbl_seedError, [&](const std::string& t) {
    if (!t.empty()) {
      seed = ReadOneSeed("--seed", t);
    }
  });
  spec.TenCenters = CentresOf(CB_centres->currentText().toStdString());
  spec.Series = CB_records->currentIndex() == 1;
  if (!valid) {
    return std::nullopt;
  }
  // The 0 is a placeholder when the field is empty. Callers look at seedFromClock_ and put in a
  // clock seed before they use the specification. The flag is set after the return above, so
  // invalid fields leave it as it was.
  spec.Seed = seed.value_or(0);
  seedFromClock_ = !seed.has_value();
  return spec;
}

TRecordFormat TExperimentWindow::FormatFromFields() const {
  return CB_format->currentIndex() == 1 ? TRecordFormat::Jsonl : TRecordFormat::Csv;
}

void TExperimentWindow::Validate() {
  // Called as much for the error labels it updates as for its result. The result is kept as a
  // property of the button, so UpdateButtons can be called from elsewhere without reading the
  // fields again.
  const bool valid = SpecFromFields().has_value();
  B_run->setProperty("fieldsValid", valid);
  UpdateButtons();
}

void TExperimentWindow::UpdateButtons() {
  // Depends on this property, running_, sweep_, partial_ and recordsError_; a change to one of
  // them needs a call of this method afterwards.
  const bool valid = B_run->property("fieldsValid").toBool();
  B_run->setEnabled(valid && !running_);
  B_cancel->setEnabled(running_);
  const bool made = sweep_.has_value() && !running_;
  // A cancelled sweep still has a chart to save but no records. The tooltip below goes through the
  // same conditions in order and gives the first one that holds.
  B_saveRecords->setEnabled(made && !partial_ && recordsError_.isEmpty());
  B_saveRecords->setToolTip(
      !made ? QStringLiteral("records once a sweep has ended")
      : partial_ ? QStringLiteral("a cancelled sweep has no whole file of records")
      : recordsError_.isEmpty() ? QString()
                                : QStringLiteral("the records could not be kept: ") + recordsError_);
  B_saveChart->setEnabled(made);
  // Invalid fields do not matter once there is a sweep, because CommandSweep then returns that
  // sweep without reading them.
  B_copyCommand->setEnabled(valid || sweep_.has_value());
  B_saveClusterScript->setEnabled(valid || sweep_.has_value());
}

// --- The sweep -----------------------------------------------------------------------------------

void TExperimentWindow::RunClick() {
  if (running_) {
    return;
  }
  std::optional<TSweepSpec> spec = SpecFromFields();
  if (!spec) {
    return;
  }
  // This plan serves for its count alone. The one that is run is made further down, when the seed
  // is settled.
  const TSweepPlan sized(*spec);
  // A sweep of exactly RunsWithoutAsking runs starts without a question. Nothing of the sweep
  // shown has been touched yet, so declining leaves its results in place.
  if (sized.Count() > RunsWithoutAsking &&
      !AskConfirm(QStringLiteral("This sweep makes %L1 runs, which may take long and much "
                                 "memory. Start it?")
                      .arg(sized.Count()))) {
    return;
  }
  if (seedFromClock_) {
    spec->Seed = TRandomSource::ClockSeed();
  }
  // Stored after the seed is filled in, so commands, file names and records refer to the seed that
  // was really used.
  sweep_ = spec;
  // Kept with the sweep: changing the format box later must not change what its records are saved
  // as.
  format_ = FormatFromFields();
  const TSweepPlan plan(*spec);
  // From here on position i means the same setting in the plan, in summaries_, in runs_ and in the
  // table; Taken relies on this when it indexes by the task's setting.
  summaries_.clear();
  runs_.assign(plan.Settings().size(), {});
  for (const TRunSettings& settings : plan.Settings()) {
    summaries_.emplace_back().Settings = settings;
  }
  total_ = plan.Count();
  taken_ = 0;
  partial_ = false;
  recordsError_.clear();
  // Set before the rows and charts are drawn, since both read it to decide whether unfinished
  // settings are shown.
  running_ = true;
  startedAt_ = Now();
  endedAt_ = startedAt_;

  // Going through 0 rows discards the old items, so no text or italic font of the last sweep
  // remains.
  Table->setRowCount(0);
  Table->setRowCount(static_cast<int>(summaries_.size()));
  for (int setting = 0; setting < static_cast<int>(summaries_.size()); ++setting) {
    ShowSetting(setting);
  }
  ShowCharts();
  Lbl_sweep->setText(QStringLiteral("sweep seed %1%2")
                         .arg(spec->Seed)
                         .arg(seedFromClock_ ? QStringLiteral(" (from the clock)") : QString()));
  // An open dialog holds a setting index of the old sweep; activating a row in it would look that
  // index up among the new runs.
  if (RunsDialog != nullptr) {
    RunsDialog->close();
  }
  // Started last, when the vectors that Taken writes into have their final size.
  thread_.Start(plan, Spin_threads->value(), format_);
  ShowProgress();
  UpdateButtons();
}

void TExperimentWindow::CancelClick() {
  // The state is not changed here: running_ stays set, and the buttons with it, until Ended is
  // called.
  thread_.Cancel();
}

void TExperimentWindow::Taken(std::vector<TTakenRun> runs) {
  // Marks the settings of this batch, so each row is refreshed once however many of its runs came
  // in.
  std::vector<bool> touched(summaries_.size(), false);
  for (TTakenRun& run : runs) {
    const auto setting = static_cast<std::size_t>(run.Task.Setting);
    summaries_[setting].Add(run.Record);
    runs_[setting].push_back(run.Record);
    touched[setting] = true;
  }
  // Counts over all settings, for the progress bar and the rate.
  taken_ += static_cast<std::int64_t>(runs.size());
  bool finishedOne = false;
  for (std::size_t setting = 0; setting < touched.size(); ++setting) {
    if (touched[setting]) {
      ShowSetting(static_cast<int>(setting));
      // True when a batch completes a setting, say from 97 to 100 of 100 runs. The charts leave
      // out unfinished settings while the sweep runs, so redrawing them for other batches would
      // show nothing new.
      finishedOne = finishedOne || summaries_[setting].Runs == sweep_->Runs;
    }
  }
  if (finishedOne) {
    ShowCharts();
  }
  ShowProgress();
}

void TExperimentWindow::Ended(bool complete, const QString& recordsError) {
  // Cleared before the rows and charts are drawn again: this is what makes the figures of
  // unfinished settings appear after a cancelled sweep.
  running_ = false;
  partial_ = !complete;
  recordsError_ = recordsError;
  // Freezes the elapsed time, so that a later ShowProgress gives the same duration and rate.
  endedAt_ = Now();
  for (int setting = 0; setting < static_cast<int>(summaries_.size()); ++setting) {
    ShowSetting(setting);
  }
  ShowCharts();
  ShowProgress();
  UpdateButtons();
}

void TExperimentWindow::ShowProgress() {
  Progress->setRange(0, 1000);
  // The bar counts in thousandths. Multiplying before the integer division keeps the fraction: 450
  // of 1800 runs give 450000 / 1800 = 250, whereas 450 / 1800 would be 0. An empty sweep shows a
  // full bar.
  Progress->setValue(total_ > 0 ? static_cast<int>(1000 * taken_ / total_) : 1000);
  const double seconds = (running_ ? Now() : endedAt_) - startedAt_;
  // The average since the start, not the present speed. With 450 of 1800 runs after 10 s it is 45
  // runs/s, and the 1350 left are put at 30 s.
  const double rate = seconds > 0 ? static_cast<double>(taken_) / seconds : 0;
  QString text = QStringLiteral("%L1 of %L2 runs, %3 runs/s").arg(taken_).arg(total_).arg(Number(rate, 1));
  if (running_) {
    // Before the first runs are in, the rate is 0 and would be divided by, so no remaining time is
    // given.
    if (rate > 0) {
      text += QStringLiteral(", %1 s left").arg(Number(static_cast<double>(total_ - taken_) / rate, 0));
    }
  } else if (partial_) {
    text = QStringLiteral("partial: cancelled after ") + text;
  } else {
    text += QStringLiteral(", done in %1 s").arg(Number(seconds, 1));
  }
  if (!recordsError_.isEmpty()) {
    text += QStringLiteral("; the records could not be kept: ") + recordsError_;
  }
  Lbl_progress->setText(text);
}

// Fills one table row from its summary. It reads sweep_ without a check, so it may be called only
// after RunClick has set the sweep and the rows.
void TExperimentWindow::ShowSetting(int setting) {
  const TSettingSummary& s = summaries_[static_cast<std::size_t>(setting)];
  const bool finished = s.Runs == sweep_->Runs;
  // A setting's figures once its runs are all in, or once the sweep has ended without them.
  const bool shown = s.Runs > 0 && (finished || !running_);
  // After a cancelled sweep, a setting with 40 of 100 runs shows its figures in italics and "40 of
  // 100, partial"; one with no runs stays blank.
  const bool partialRow = shown && !finished;
  // Makes the cell's item on first use and reuses it later. The font is set on each call, so the
  // italics go away once the setting is finished.
  const auto set = [&](int column, const QString& text) {
    QTableWidgetItem* item = Table->item(setting, column);
    if (item == nullptr) {
      item = new QTableWidgetItem;
      item->setTextAlignment(column == ColCentres ? Qt::AlignLeft | Qt::AlignVCenter
                                                  : Qt::AlignRight | Qt::AlignVCenter);
      Table->setItem(setting, column, item);
    }
    item->setText(text);
    QFont font = item->font();
    font.setItalic(partialRow || (!shown && column == ColRuns));
    item->setFont(font);
  };
  set(ColCentres, CentresText(s.Settings.TenCenters));
  set(ColAgents, QString::number(s.Settings.Agents));
  set(ColThreshold, ThresholdText(s.Settings.ThresholdEighths));
  set(ColRuns, finished ? QString::number(s.Runs)
               : partialRow
                   ? QStringLiteral("%1 of %2, partial").arg(s.Runs).arg(sweep_->Runs)
                   : QStringLiteral("%1 of %2").arg(s.Runs).arg(sweep_->Runs));
  // Blank means that figures are not shown yet, a dash that the setting has no such figure. In the
  // loop below `shown` is false, so it clears the cells.
  const auto dash = [&](int column) { set(column, shown ? QStringLiteral("-") : QString()); };
  if (!shown) {
    for (int column = ColStopped; column < ColumnCount; ++column) {
      dash(column);
    }
    return;
  }
  set(ColStopped, Number(100 * s.StoppedShare(), 1) + " %");
  // The quartiles can be absent although the setting has runs; the three cells then get dashes.
  if (const auto steps = s.StepQuartiles()) {
    set(ColStepsQ1, StepsText((*steps)[0]));
    set(ColStepsMedian, StepsText((*steps)[1]));
    set(ColStepsQ3, StepsText((*steps)[2]));
  } else {
    dash(ColStepsQ1);
    dash(ColStepsMedian);
    dash(ColStepsQ3);
  }
  set(ColLikeMean, Number(s.MeanLikeShare(), 2) + " %");
  if (const auto error = s.LikeShareStandardError()) {
    set(ColLikeError, Number(*error, 2));
  } else {
    dash(ColLikeError);
  }
  // Read without a check, on the strength of the return above: the setting has at least one run
  // here.
  const auto like = *s.LikeShareQuartiles();
  set(ColLikeQ1, Number(like[0], 2));
  set(ColLikeMedian, Number(like[1], 2));
  set(ColLikeQ3, Number(like[2], 2));
  set(ColDistance, Number(s.MeanCenterDistance(), 2));
}

void TExperimentWindow::ShowCharts() {
  // A series per centre mode and agent count, in the sweep's order.
  std::map<std::pair<int, int>, TSweepChart::TSeries> likeShare;  // (centre order, agents)
  // Both maps use the same keys, so a setting has the same place, name and colour in the two
  // charts.
  std::map<std::pair<int, int>, TSweepChart::TSeries> steps;
  // Numbers the agent counts in the order they are first met: with 200 and 800 agents these are 0
  // and 1, and a later 200 finds its 0 again. Both centre modes of a count thus share a colour and
  // differ by the dashes.
  std::map<int, std::size_t> colourOfAgents;
  // The least upper end of the step scale, which keeps it from collapsing when there are no
  // quartiles or tiny ones.
  double mostSteps = 10;
  for (const TSettingSummary& s : summaries_) {
    // The constructor draws the charts before there is a sweep, hence the test of sweep_.
    const bool finished = sweep_ && s.Runs == sweep_->Runs;
    if (s.Runs == 0 || (!finished && running_)) {
      continue;
    }
    const auto colour = colourOfAgents.emplace(s.Settings.Agents, colourOfAgents.size()).first->second;
    // Ten centres sort before the middle cell, and within a mode the agent counts ascend.
    const std::pair<int, int> key{s.Settings.TenCenters ? 0 : 1, s.Settings.Agents};
    const QString name = QStringLiteral("%1, %2 agents")
                             .arg(CentresText(s.Settings.TenCenters))
                             .arg(s.Settings.Agents);
    // The index operator creates the series in both maps. A setting without step quartiles
    // therefore still has its named series in the step chart, just without a point for that
    // threshold.
    for (auto* series : {&likeShare[key], &steps[key]}) {
      series->Name = name;
      series->Colour = SeriesColour(colour);
      series->Dashed = !s.Settings.TenCenters;
    }
    const QString runs = QStringLiteral("%1 runs%2, %3 % stopped")
                             .arg(s.Runs)
                             .arg(finished ? QString() : QStringLiteral(" (partial)"))
                             .arg(Number(100 * s.StoppedShare(), 1));
    const auto like = *s.LikeShareQuartiles();
    const auto error = s.LikeShareStandardError();
    // A point is the threshold, the median, the lower and the upper quartile, then its tip. The
    // texts go into one arg() call, which replaces all places in a single pass, so percent signs
    // inside the inserted texts are not taken for places.
    likeShare[key].Points.push_back(
        {s.Settings.ThresholdEighths, like[1], like[0], like[2],
         QStringLiteral("%1\nlike share: mean %2 %%3, quartiles %4, %5, %6\n%7")
             .arg(ThresholdText(s.Settings.ThresholdEighths), Number(s.MeanLikeShare(), 2),
                  error ? QStringLiteral(" ± ") + Number(*error, 2) : QString(),
                  Number(like[0], 2), Number(like[1], 2), Number(like[2], 2), runs)});
    if (const auto q = s.StepQuartiles()) {
      // The step scale follows the highest upper quartile, so the quartile range of every point
      // fits.
      mostSteps = std::max(mostSteps, (*q)[2]);
      steps[key].Points.push_back(
          {s.Settings.ThresholdEighths, (*q)[1], (*q)[0], (*q)[2],
           QStringLiteral("%1\nsteps to stop: median %2, quartiles %3 and %4\n%5")
               .arg(ThresholdText(s.Settings.ThresholdEighths), StepsText((*q)[1]),
                    StepsText((*q)[0]), StepsText((*q)[2]), runs)});
    }
  }
  // Empties the map into a list in key order; the series are moved out, so the maps are not to be
  // read afterwards.
  const auto values = [](std::map<std::pair<int, int>, TSweepChart::TSeries>& series) {
    std::vector<TSweepChart::TSeries> list;
    for (auto& [key, one] : series) {
      list.push_back(std::move(one));
    }
    return list;
  };
  Chart_likeShare->SetSeries(values(likeShare), 0, 100);
  Chart_steps->SetSeries(values(steps), 0, mostSteps);
  // An empty note removes the one a cancelled sweep left behind.
  const QString note = partial_ ? QStringLiteral("partial") : QString();
  Chart_likeShare->SetNote(note);
  Chart_steps->SetNote(note);
}

// --- The runs of a setting -----------------------------------------------------------------------

void TExperimentWindow::OpenRuns(int setting) {
  // Covers the time before the first sweep too, when runs_ is empty.
  if (setting < 0 || setting >= static_cast<int>(runs_.size())) {
    return;
  }
  const TRunSettings& settings = summaries_[static_cast<std::size_t>(setting)].Settings;
  // The dialog is made once and then reused; opening another setting replaces its title, model and
  // connection.
  if (RunsDialog == nullptr) {
    RunsDialog = new QDialog(this);
    RunsDialog->resize(520, 420);
    auto* layout = new QVBoxLayout(RunsDialog);
    layout->addWidget(new QLabel(
        QStringLiteral("Double-click a run to set it up in the main window."), RunsDialog));
    RunsView = new QTableView(RunsDialog);
    RunsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    RunsView->setSelectionMode(QAbstractItemView::SingleSelection);
    RunsView->verticalHeader()->setVisible(false);
    RunsView->verticalHeader()->setDefaultSectionSize(RunsView->fontMetrics().height() + 6);
    RunsView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(RunsView);
  }
  RunsDialog->setWindowTitle(QStringLiteral("Runs of %1, %2 agents, %3")
                                 .arg(CentresText(settings.TenCenters))
                                 .arg(settings.Agents)
                                 .arg(ThresholdText(settings.ThresholdEighths)));
  // setModel does not delete the model it replaces. The old one is deleted after the change, so
  // the view does not refer to a dead model in between.
  QAbstractItemModel* old = RunsView->model();
  RunsView->setModel(new TRunsModel(runs_[static_cast<std::size_t>(setting)], RunsView));
  delete old;
  // Widths from the widest texts a column can hold, not measured over every run.
  const QFontMetrics metrics = RunsView->fontMetrics();
  int column = 0;
  // Sets the first four columns, with 24 pixels to spare in each; the last one stretches over the
  // rest.
  for (const char* widest : {"999999", "9007199254740991", "stopped", "999999"}) {
    RunsView->setColumnWidth(column++, metrics.horizontalAdvance(QString::fromLatin1(widest)) + 24);
  }
  // Drops the connection made for the setting opened before. Without this, activating a row would
  // also set up a run of that earlier setting.
  disconnect(RunsView, &QTableView::activated, nullptr, nullptr);
  connect(RunsView, &QTableView::activated, this,
          [this, setting](const QModelIndex& index) { SetUpRunOf(setting, index.row()); });
  RunsDialog->show();
  RunsDialog->raise();
}

void TExperimentWindow::SetUpRunOf(int setting, int run) {
  const auto& runs = runs_[static_cast<std::size_t>(setting)];
  // The row still names the same run although the model is a copy: during a sweep, runs are
  // appended to runs_ and not moved. Without a SetUpRun function nothing happens.
  if (run < 0 || run >= static_cast<int>(runs.size()) || !SetUpRun) {
    return;
  }
  TRunSettings settings = summaries_[static_cast<std::size_t>(setting)].Settings;
  // The summary's settings are shared by all its runs; the run's own seed is what makes this one
  // repeatable.
  settings.Seed = runs[static_cast<std::size_t>(run)].Seed;
  SetUpRun(settings);
}

// --- Files and commands --------------------------------------------------------------------------

std::optional<TSweepSpec> TExperimentWindow::CommandSweep() {
  // The sweep shown wins over the fields, even if they were edited since.
  if (sweep_) {
    return sweep_;
  }
  std::optional<TSweepSpec> spec = SpecFromFields();
  if (spec && seedFromClock_) {
    // No sweep made yet and no seed given: one from the clock, put in the field, so that Run
    // then makes the very sweep of the command.
    spec->Seed = TRandomSource::ClockSeed();
    // Changing the text calls Validate, which reads the field again and clears seedFromClock_. A
    // second command therefore keeps this seed instead of drawing another.
    Edit_seed->setText(QString::number(spec->Seed));
  }
  return spec;
}

void TExperimentWindow::CopyCommandClick() {
  const std::optional<TSweepSpec> spec = CommandSweep();
  if (!spec) {
    return;
  }
  // Follows the same choice as CommandSweep: the format of the sweep if there is one, otherwise
  // that of the box.
  const TRecordFormat format = sweep_ ? format_ : FormatFromFields();
  const std::string out = format == TRecordFormat::Jsonl ? "sweep.jsonl" : "sweep.csv";
  QApplication::clipboard()->setText(
      QString::fromStdString(BatchCommandLine(*spec, format, out)));
}

// Lets `write` fill the file and commits it afterwards; an exception from `write` skips the
// commit. Failures end here in a message box and give false, so callers need no handling of their
// own.
bool TExperimentWindow::Save(const QString& path, const std::function<void(TWholeFile&)>& write) {
  QString message;
  try {
    // encodeName turns the path into the bytes that the platform's file names use.
    TWholeFile file(QFile::encodeName(path).toStdString());
    write(file);
    file.Commit();
    return true;
  } catch (const TFileWriteError& error) {
    message = QStringLiteral("'%1' could not be written: %2")
                  .arg(path, QString::fromLocal8Bit(error.Reason().c_str()));
  } catch (const std::exception& error) {
    message = QStringLiteral("'%1' could not be written: %2")
                  .arg(path, QString::fromLocal8Bit(error.what()));
  }
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Experiment"), message + ".",
                  QMessageBox::Ok, this);
  box.exec();
  return false;
}

void TExperimentWindow::SaveRecordsClick() {
  // The button's conditions are tested again, since the method can also be called without the
  // button. Without a function that asks for the path there is nowhere to save.
  if (!sweep_ || running_ || partial_ || !recordsError_.isEmpty() || !AskSavePath) {
    return;
  }
  const bool jsonl = format_ == TRecordFormat::Jsonl;
  const QString path = AskSavePath(
      QStringLiteral("Save Records"),
      QStringLiteral("sweep-%1.%2").arg(sweep_->Seed).arg(jsonl ? "jsonl" : "csv"),
      jsonl ? QStringLiteral("JSON lines (*.jsonl)") : QStringLiteral("CSV files (*.csv)"));
  if (path.isEmpty()) {
    return;
  }
  // The stream belongs to thread_ and is not closed here, so the records can be saved more than
  // once.
  std::FILE* records = thread_.Records();
  Save(path, [records](TWholeFile& file) {
    // Each save starts from the beginning, wherever the last one left the position. Throwing
    // inside `write` makes Save report the failure and skip the commit.
    if (records == nullptr || std::fseek(records, 0, SEEK_SET) != 0) {
      throw std::runtime_error("the records kept of the sweep could not be read");
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
      // Copies in pieces of 65536 bytes: 150000 bytes are read as 65536, 65536 and 18928. A length
      // that is an exact multiple ends with one more read of 0 bytes.
      const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), records);
      file.Write(std::string_view(buffer.data(), read));
      // A short read means the end or an error, and ferror tells which. The piece was already
      // written by then, but the exception keeps it from being committed.
      if (read < buffer.size()) {
        if (std::ferror(records) != 0) {
          throw std::runtime_error("the records kept of the sweep could not be read");
        }
        return;
      }
    }
  });
}

// Shared by the PNG and the SVG, so both have the same layout: like share above, steps below.
void TExperimentWindow::PaintCharts(QPainter& painter) const {
  Chart_likeShare->Paint(painter, QRectF(0, 0, ChartPictureWidth, ChartPictureHeight));
  Chart_steps->Paint(painter,
                     QRectF(0, ChartPictureHeight, ChartPictureWidth, ChartPictureHeight));
}

QImage TExperimentWindow::ChartImage() const {
  QImage image(ChartPictureWidth, 2 * ChartPictureHeight, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so the background has to be filled first.
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintCharts(painter);
  return image;
}

QByteArray TExperimentWindow::ChartSvg() const {
  QByteArray svg;
  QBuffer buffer(&svg);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(ChartPictureWidth, 2 * ChartPictureHeight));
  generator.setViewBox(QRect(0, 0, ChartPictureWidth, 2 * ChartPictureHeight));
  generator.setTitle(QStringLiteral("Segregation by Move: sweep"));
  if (sweep_) {
    generator.setDescription(QString::fromStdString(sweep_->OptionsText()));
  }
  QPainter painter(&generator);
  PaintCharts(painter);
  // The generator completes the document when painting ends, so this must come before `svg` is
  // returned.
  painter.end();
  return svg;
}

void TExperimentWindow::SaveChartClick() {
  // A cancelled sweep is allowed here, unlike for the records; its charts carry the note
  // "partial".
  if (!sweep_ || running_ || !AskSavePath) {
    return;
  }
  const QString path = AskSavePath(
      QStringLiteral("Save Chart"), QStringLiteral("sweep-chart-%1.png").arg(sweep_->Seed),
      QStringLiteral("PNG pictures (*.png);;SVG drawings (*.svg)"));
  if (path.isEmpty()) {
    return;
  }
  QByteArray contents;
  // The file name's ending decides, in upper or lower case. A name with any other ending, or none,
  // gets PNG data.
  if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    contents = ChartSvg();
  } else {
    QBuffer buffer(&contents);
    buffer.open(QIODevice::WriteOnly);
    ChartImage().save(&buffer, "PNG");
  }
  Save(path, [&contents](TWholeFile& file) {
    file.Write(std::string_view(contents.constData(), static_cast<std::size_t>(contents.size())));
  });
}

void TExperimentWindow::SaveClusterScriptClick() {
  // May put a clock seed in the field before the path is asked for; it stays there if the user
  // then gives no path.
  const std::optional<TSweepSpec> spec = CommandSweep();
  if (!spec || !AskSavePath) {
    return;
  }
  const TRecordFormat format = sweep_ ? format_ : FormatFromFields();
  const QString path = AskSavePath(QStringLiteral("Save Cluster Script"),
                                   QStringLiteral("sweep-%1-slurm.sh").arg(spec->Seed),
                                   QStringLiteral("Shell scripts (*.sh)"));
  if (path.isEmpty()) {
    return;
  }
  // Sixteen tasks of eight cores, as the README's job array; fewer for a sweep of fewer runs.
  const TSweepPlan plan(*spec);
  // A sweep of 5 runs gets 5 tasks, one of 1800 gets 16, and an empty one still 1. Clamping as 64
  // bits before the cast keeps a huge count from overflowing int.
  const int shards = static_cast<int>(std::clamp<std::int64_t>(plan.Count(), 1, 16));
  const std::string out = format == TRecordFormat::Jsonl ? "sweep.jsonl" : "sweep.csv";
  const std::string script = SlurmScript(*spec, format, shards, 8, out);
  // The owner's execute permission is added to those the file has, and just when it was written.
  if (Save(path, [&script](TWholeFile& file) { file.Write(script); })) {
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                    QFileDevice::ExeUser);
  }
}

// --- Closing -------------------------------------------------------------------------------------

void TExperimentWindow::closeEvent(QCloseEvent* event) {
  // running_ stays set until Ended is called, which can be later than the end of the thread's
  // work; with the thread already finished there is nothing to ask about.
  if (running_ && thread_.Running()) {
    if (!AskConfirm(QStringLiteral("A sweep is running. Cancel it and close the window?"))) {
      // Refusing the event keeps the window open and the sweep going.
      event->ignore();
      return;
    }
    thread_.Cancel();
    thread_.Wait();
  }
  // The dialog is a window of its own, so it is closed along with this one.
  if (RunsDialog != nullptr) {
    RunsDialog->close();
  }
  event->accept();
}

}  // namespace segregation
