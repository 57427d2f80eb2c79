#pragma once

#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image_canvas.h"
#include "rchart.h"
#include "run.h"
#include "run_log.h"
#include "timer_waker.h"
#include "world.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace segregation {

// The program's window: the world drawn live in ZeichenPanel, the run controls, the threshold,
// the agent count, the step count and the chart of satisfied and unsatisfied agents per step.
// It owns the world: it reads the run's settings from its controls and hands them to the world,
// draws what each step changed, and keeps its step timer running while the world's run runs.
class TForm1 final : public QWidget {
 public:
  static constexpr const char* ApplicationTitle = "Segregation by Move";
  static constexpr const char* Caption = "Segregation by Move ";
  static constexpr const char* ChartCaption =
      "rot : Durchschnittswert  ||  gr\u00fcn : \u00c4nderungsrate";
  static constexpr int PlottedSteps = 500;  // the chart's horizontal extent
  // Shown below the chart once a run goes on past its last plotted step.
  static constexpr const char* PastTheChartNote =
      "the run went on past step 499: later steps are not plotted";
  static constexpr int FontPixels = 10;
  static constexpr int ChartFontPixels = 11;
  static constexpr int MaxErrorTextPixels = 600;     // wider messages are shortened in the box
  static constexpr int FastestStepMilliseconds = 1;  // the step timer's interval at the start
  // Steps of a run kept for its export; later steps are not kept.

  // `keptSteps`: how many steps of a run are kept for its export (fewer only under test, to reach
  // the cap cheaply).
  explicit TForm1(QWidget* parent = nullptr, std::size_t keptSteps = TRunLog::KeptSteps);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // --- Controls -------------------------------------------------------------------------------
  QFrame* ZeichenPanel = nullptr;   // the world is drawn in here
  TImageView* DrawImage = nullptr;  // holds the drawing surface and shows it inside ZeichenPanel
  QPushButton* B_setup = nullptr;
  QPushButton* B_stop = nullptr;
  QCheckBox* CB_mCent = nullptr;
  QLabel* lbl_Steps = nullptr;
  QLabel* lbl_timesteps = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Lbl_B = nullptr;  // threshold in eighths
  QLabel* Label2 = nullptr;
  QLabel* Lbl_P = nullptr;  // threshold in percent
  QLabel* Label5 = nullptr;
  QSlider* TrB_thresh = nullptr;
  QLineEdit* Edit_anzAg = nullptr;
  QLabel* Lbl_TextAnzahl = nullptr;
  TRChart* RChart1 = nullptr;
  QTimer* Timer1 = nullptr;  // one step per tick

  // --- Handlers -------------------------------------------------------------------------------
  // Builds the world and the display: grid, drawing surface, cells and centres, population,
  // threshold labels, chart axes; the step timer runs from here on.
  void FormCreate();
  // Starts a new run with the agent count and centre mode set in the window.
  void B_setupClick();
  // Starts a new run with the settings in the window, made from `seed`; without one, from a seed
  // the clock gives.
  void NewRun(std::optional<std::uint64_t> seed);
  // Sets up the current run again: its seed and the settings it was set up with, which the
  // controls show again (a threshold moved during the run goes back to where the run started).
  void RepeatRun();
  // Sets up a run with the settings `read` gives, the controls showing them; an error it raises
  // is shown, and nothing changes then.
  void SetUpRun(const std::function<TRunSettings()>& read);
  // Pauses or resumes the run.
  void B_stopClick();
  // One step, then its counts are plotted.
  void Timer1Timer();
  // Shows the track bar's threshold in eighths and in percent.
  void TrB_threshChange();
  // Stops the step timer for good: from here on the handlers do nothing. The window's parts go
  // with it.
  void FormDestroy();

  // The counts plotted for the previous step; 0 after every setup.
  double PrevSatisfied = 0;
  double PrevUnsatisfied = 0;

  // The world, from the window's creation to its end.
  TWorld& World() { return *world_; }
  const TWorld& World() const { return *world_; }
  // The drawing surface, until FormDestroy.
  TImageCanvas& Surface() { return DrawImage->Surface(); }

  // --- Around the form ------------------------------------------------------------------------
  // Told after every step and whenever the run is set up, paused or resumed.
  std::function<void()> OnRunChanged;
  // Whether the run goes on step after step (the step timer runs); whether its last step found
  // no agent unsatisfied and so stopped it, rather than a pause.
  bool Running() const;
  bool StoppedByItself() const;
  // The chart as it shows now.
  QImage ChartPicture() const;
  // Milliseconds between steps; FastestStepMilliseconds unless slowed down.
  int StepInterval() const;
  void SetStepInterval(int milliseconds);
  // The like share as a third series on the chart's second scale pair (0 to 100 %, its scale on
  // the right), drawn for the whole run so far when switched on; off, the chart is the form's.
  bool LikeShareShown() const { return likeShareShown_; }
  void SetLikeShareShown(bool shown);
  // What is kept of the run for its export: its settings and seed, the records of its steps so
  // far (at most TRunLog::KeptSteps of them) and whether later steps were left out.
  const TRunLog& RunLog() const { return runLog_; }
  const std::vector<TStepRecord>& History() const { return runLog_.Steps(); }
  // The settings the current run was set up with, and its seed; the threshold in force at each
  // step is in the step's record.
  TRunSettings RunSettings() const;
  // The settings the controls hold, for a new run: throws the count field's conversion error or
  // the refusal of a count that does not fit.
  TRunSettings SettingsFromControls() const;
  // Shows the step count in lbl_Steps.
  void ShowStepCount(int steps);
  // Shows an error in the application's error box.
  void ShowError(const std::exception& error);

 private:
  void CreateControls();
  void CreateImage();
  // The agent count as the count field holds it (below 0 for an empty population).
  int AgentCountFromControl() const;
  // Sets up a run with these settings: the world, its drawing, the chart.
  void StartRun(const TRunSettings& settings, int chartBound);
  // Draws what the world changed since it was last drawn.
  void DrawChanges();
  // The step timer runs while the world's run runs.
  void FollowWorld();
  void SetTimerEnabled(bool enabled);
  // Both series start again from (0, 0).
  void RestartChart();
  void PlotStep(const TStepRecord& step);
  // Plots the run's steps afresh from its records.
  void ReplotRun();
  void RunChanged() {
    if (OnRunChanged) {
      OnRunChanged();
    }
  }
  // Runs a handler's work; an error it raises is shown to the user and ends the handler.
  template <typename Work>
  void Handle(Work&& work);
  // FormDestroy has run.
  bool Released() const { return released_; }

  TTimerWaker* timer1Waker_ = nullptr;  // keeps Timer1 on its millisecond
  // The step label has room for any count of this many digits.
  qsizetype stepDigitsRoom_ = 0;
  std::unique_ptr<TWorld> world_;
  bool released_ = false;
  TRunLog runLog_;
  bool likeShareShown_ = false;
  double prevLikeShare_ = 0;  // plotted for the previous step
};

// The window font: Tahoma where it can be had, otherwise a plain sans font, at a character height
// of `pixels`.
QFont InterfaceFont(int pixels);

}  // namespace segregation
