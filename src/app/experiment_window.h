#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "records.h"
#include "summary.h"
#include "sweep.h"
#include "sweep_thread.h"

class QCloseEvent;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace segregation {

class TSweepChart;
class TWholeFile;

// Run > Experiment...: a window of its own for sweeps, many runs of every combination of
// thresholds, agent counts and centre modes, made on worker threads while the main window's run
// goes on. Its fields take what the runner's options take, with the runner's messages beside
// them; the results fill a table and two charts as settings finish; the records it saves are the
// runner's file of the same sweep, byte for byte; any run of it can be set up in the main window.
class TExperimentWindow final : public QWidget {
 public:
  // A sweep of more runs than this asks first.
  static constexpr std::int64_t RunsWithoutAsking = 1'000'000;

  explicit TExperimentWindow(QWidget* parent = nullptr);
  TExperimentWindow(const TExperimentWindow&) = delete;
  TExperimentWindow& operator=(const TExperimentWindow&) = delete;
  ~TExperimentWindow() override;

  // --- The sweep's settings, each with the runner's message when it is refused -----------------
  QLineEdit* Edit_thresholds = nullptr;
  QLabel* Lbl_thresholdsError = nullptr;
  QLineEdit* Edit_agents = nullptr;
  QLabel* Lbl_agentsError = nullptr;
  QComboBox* CB_centres = nullptr;  // ten, middle, both
  QLineEdit* Edit_runs = nullptr;
  QLabel* Lbl_runsError = nullptr;
  QLineEdit* Edit_maxSteps = nullptr;
  QLabel* Lbl_maxStepsError = nullptr;
  QLineEdit* Edit_seed = nullptr;  // empty: from the clock
  QLabel* Lbl_seedError = nullptr;
  QComboBox* CB_records = nullptr;  // one per run, or one per step
  QComboBox* CB_format = nullptr;   // CSV or JSON lines
  QSpinBox* Spin_threads = nullptr;

  // --- Actions -------------------------------------------------------------------------------
  QPushButton* B_run = nullptr;
  QPushButton* B_cancel = nullptr;
  QPushButton* B_copyCommand = nullptr;
  QPushButton* B_saveRecords = nullptr;
  QPushButton* B_saveChart = nullptr;
  QPushButton* B_saveClusterScript = nullptr;

  // --- Progress and results ------------------------------------------------------------------
  QProgressBar* Progress = nullptr;
  QLabel* Lbl_progress = nullptr;  // runs done of all, runs per second, time left; partial
  QLabel* Lbl_sweep = nullptr;     // the sweep's seed
  QTableWidget* Table = nullptr;   // a row per setting
  TSweepChart* Chart_likeShare = nullptr;
  TSweepChart* Chart_steps = nullptr;
  // The runs of the setting last opened from the table, and the view showing them.
  QDialog* RunsDialog = nullptr;
  QTableView* RunsView = nullptr;

  // Asks for the file to save to (caption, suggested name, filter): a path, or empty for none.
  std::function<QString(const QString&, const QString&, const QString&)> AskSavePath;
  // Asks a yes-or-no question: true for yes.
  std::function<bool(const QString&)> AskConfirm;
  // Sets the main window up with a run's settings and seed.
  std::function<void(const TRunSettings&)> SetUpRun;

  // The sweep the fields describe (its seed none where the field is empty), every refusal shown
  // beside its field; none while one is refused.
  std::optional<TSweepSpec> SpecFromFields();
  TRecordFormat FormatFromFields() const;

  // Starts the sweep of the fields (asking first if it is large); stops it.
  void RunClick();
  void CancelClick();
  void CopyCommandClick();
  void SaveRecordsClick();
  void SaveChartClick();
  void SaveClusterScriptClick();
  // Opens the runs of a setting (its index in the sweep's order), and sets one of them up in the
  // main window.
  void OpenRuns(int setting);
  void SetUpRunOf(int setting, int run);

  bool Running() const { return running_; }
  // The sweep shown was cancelled before its last run.
  bool Partial() const { return partial_; }
  // The sweep last started, with its seed.
  const std::optional<TSweepSpec>& Sweep() const { return sweep_; }
  const std::vector<TSettingSummary>& Summaries() const { return summaries_; }
  const std::vector<std::vector<TRunRecord>>& RunsOf() const { return runs_; }
  // Both charts, one above the other, as a picture or an SVG drawing.
  QImage ChartImage() const;
  QByteArray ChartSvg() const;
  void PaintCharts(QPainter& painter) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void Validate();
  void UpdateButtons();
  void Taken(std::vector<TTakenRun> runs);
  void Ended(bool complete, const QString& recordsError);
  void ShowProgress();
  void ShowSetting(int setting);
  void ShowCharts();
  // Writes a file whole or not at all, telling the reason in an error box if it
  // cannot; whether it was written.
  bool Save(const QString& path, const std::function<void(TWholeFile&)>& write);
  // The sweep the commands and the cluster script make: the one shown, else the fields'.
  std::optional<TSweepSpec> CommandSweep();

  TSweepThread thread_;
  bool running_ = false;
  bool partial_ = false;
  bool seedFromClock_ = false;
  QString recordsError_;
  std::optional<TSweepSpec> sweep_;
  TRecordFormat format_ = TRecordFormat::Csv;
  std::vector<TSettingSummary> summaries_;
  std::vector<std::vector<TRunRecord>> runs_;
  std::int64_t total_ = 0;
  std::int64_t taken_ = 0;
  double startedAt_ = 0;  // seconds of the window's clock
  double endedAt_ = 0;
};

}  // namespace segregation
