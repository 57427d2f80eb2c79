#pragma once

#include <QFileIconProvider>
#include <QMainWindow>
#include <QMimeDatabase>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "CellForm.h"
#include "run.h"

class QAction;
class QActionGroup;
class QLabel;

namespace segregation {
class TExperimentWindow;
}

namespace segregation {

// The types and icons of files in the save dialog, known by their names alone. Qt's own provider
// reads a file whose name says nothing to learn its type, and reading a special file such as
// /proc/kmsg blocks until the kernel has something to say: the window would freeze as the dialog
// shows /proc.
class TFileTypesByName final : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override;
  QIcon icon(const QFileInfo& info) const override;
  using QFileIconProvider::icon;

 private:
  QMimeDatabase names_;
};

// The program's window: the form, with a menu bar above it and a status bar below it. The menus
// save the drawing surface and the chart as pictures and export the run's steps, run, pause, step
// and set up the world (again with the current run's seed, or with a seed typed in), choose the
// speed and the chart's like-share series, and explain the model. The status bar shows the run's
// counts, measures, speed and seed.
class TMainWindow final : public QMainWindow {
 public:
  static constexpr const char* Version = SEGREGATION_VERSION;

  // A choice of the step timer's interval.
  struct TSpeed {
    const char* Name;  // in the menu
    int Milliseconds;
    const char* Status;  // in the status bar
  };
  static constexpr std::array<TSpeed, 5> Speeds{{
      {"&Fastest", 1, "fastest"},
      {"&200 Steps per Second", 5, "200 steps/s"},
      {"&50 Steps per Second", 20, "50 steps/s"},
      {"&10 Steps per Second", 100, "10 steps/s"},
      {"&2 Steps per Second", 500, "2 steps/s"},
  }};

  // `keptSteps`: as the form's.
  explicit TMainWindow(QWidget* parent = nullptr, std::size_t keptSteps = TRunLog::KeptSteps);
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  TForm1* Form = nullptr;

  // --- Actions --------------------------------------------------------------------------------
  QAction* A_savePicture = nullptr;
  QAction* A_saveChart = nullptr;
  QAction* A_exportData = nullptr;
  QAction* A_quit = nullptr;
  QAction* A_startStop = nullptr;
  QAction* A_step = nullptr;
  QAction* A_newSetup = nullptr;
  QAction* A_repeatRun = nullptr;
  QAction* A_setupWithSeed = nullptr;
  QAction* A_copyLink = nullptr;
  QAction* A_experiment = nullptr;
  std::array<QAction*, Speeds.size()> A_speeds{};
  QAction* A_showLikeShare = nullptr;
  QAction* A_about = nullptr;
  QAction* A_howItWorks = nullptr;

  // --- Status bar -----------------------------------------------------------------------------
  QLabel* Lbl_agents = nullptr;
  QLabel* Lbl_satisfied = nullptr;
  QLabel* Lbl_unsatisfied = nullptr;
  QLabel* Lbl_similar = nullptr;
  QLabel* Lbl_distance = nullptr;
  QLabel* Lbl_speed = nullptr;
  QLabel* Lbl_seed = nullptr;

  // Asks for the file to save to: a caption, a suggested file name and a filter of file types
  // given, a path or nothing returned. A file dialog unless replaced.
  std::function<QString(const QString&, const QString&, const QString&)> AskSavePath;

  // Shown for the first time, the window puts its frame at the screen's top left.
  void setVisible(bool visible) override;

  // Run > Experiment...: the window of sweeps, made when first opened and kept from then on;
  // null until then.
  TExperimentWindow* Experiment = nullptr;
  void ExperimentClick();
  // Sets up a run with these settings and seed, the controls showing the settings.
  void SetUpRun(const TRunSettings& settings);

  // The texts of the About box and of the model's description.
  static QString AboutText();
  static QString HowItWorksText();
  // A seed as typed: a whole number from 0 to MaxSeed (2^53 - 1), blanks around it allowed.
  static std::optional<std::uint64_t> ReadSeed(const QString& text);

 protected:
  // Gives the window's shortcuts to the window, whichever control has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateMenus();
  void CreateStatusBar();
  // The handlers of the menus' actions.
  void SavePictureClick();
  void SaveChartClick();
  void ExportDataClick();
  void StepClick();
  void SetupWithSeedClick();
  void CopyLinkClick();
  void SpeedClick(int index);
  // A box of text in the window's font: the About box and the model's description.
  void ShowText(const QString& title, const QString& text);
  // Writes a file, showing the reason in the error box if it cannot be written.
  void Save(const QString& path, const QByteArray& contents);
  // The run changed: the status bar and the Step action follow by the next frame.
  void RunChanged();
  void ShowStatus();

  bool statusStale_ = true;
  bool placed_ = false;
  QString saveFolder_;  // where the last file was saved; empty before the first
  TFileTypesByName fileTypes_;  // outlives every save dialog
};

}  // namespace segregation
