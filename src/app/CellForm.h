#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <exception>
#include <memory>
#include <string>

#include "image_canvas.h"
#include "rchart.h"
#include "timer_waker.h"
#include "world.h"
#include "world_window.h"

class QCheckBox;
class QEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace segregation {

// The program's window: the world drawn live in ZeichenPanel, the run controls, the threshold,
// the agent count, the step count and the chart of satisfied and unsatisfied agents per step.
// It owns the world and is the window the world reads its settings from and draws on.
class TForm1 final : public QWidget, public TWorldWindow {
 public:
  static constexpr const char* ApplicationTitle = "Segregation by Move";
  static constexpr const char* Caption = "Segregation by Move ";
  static constexpr const char* ChartCaption =
      "rot : Durchschnittswert  ||  gr\u00fcn : \u00c4nderungsrate";
  static constexpr int PlottedSteps = 500;  // the chart's horizontal extent
  static constexpr int FontPixels = 10;
  static constexpr int ChartFontPixels = 11;
  static constexpr int MaxErrorTextPixels = 600;  // wider messages are shortened in the box

  explicit TForm1(QWidget* parent = nullptr);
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
  QLabel* Lbl_P = nullptr;  // threshold in percent; the census reads it back from here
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
  // Pauses or resumes the run.
  void B_stopClick();
  // One step, then its counts are plotted.
  void Timer1Timer();
  // Shows the track bar's threshold in eighths and in percent.
  void TrB_threshChange();
  // Releases the drawing surface, the drawing panel and the population. The world keeps its
  // cells; from here on the handlers do nothing.
  void FormDestroy();

  // The counts plotted for the previous step; 0 after every setup.
  double PrevSatisfied = 0;
  double PrevUnsatisfied = 0;

  // The world, from the window's creation to its end.
  TWorld& World() { return *world_; }
  // The drawing surface, until FormDestroy.
  TImageCanvas& Surface() { return DrawImage->Surface(); }

  // --- What the world sees of its window ------------------------------------------------------
  std::string AgentCountText() const override;
  bool TenCenters() const override;
  std::string ThresholdText() const override;
  std::string DecimalSeparator() const override;
  TCanvas& Canvas() override;
  bool TimerEnabled() const override;
  void SetTimerEnabled(bool enabled) override;
  void ShowStepCount(const std::string& text) override;

 protected:
  // Composes the window at most once per screen frame: the step label changes every
  // millisecond, the screen shows a new frame about every sixteen.
  bool event(QEvent* event) override;

 private:
  void CreateControls();
  void CreateImage();
  // Both series start again from (0, 0).
  void RestartChart();
  void PlotStep();
  // Runs a handler's work; an error it raises is shown to the user and ends the handler.
  template <typename Work>
  void Handle(Work&& work);
  void ShowError(const std::exception& error);
  // FormDestroy has run: nothing is left to draw on.
  bool Released() const { return DrawImage == nullptr; }

  TTimerWaker* timer1Waker_ = nullptr;  // keeps Timer1 on its millisecond
  // The user's decimal separator, as the threshold was last shown with it; the census reads it
  // every step.
  std::string decimalSeparator_;
  QElapsedTimer sinceComposed_;     // since the window was last composed
  QTimer* composeLater_ = nullptr;  // composes the window once the current frame is over
  // The step label has room for any count of this many digits.
  qsizetype stepDigitsRoom_ = 0;
  std::unique_ptr<TWorld> world_;
};

// The window font: Tahoma where it can be had, otherwise a plain sans font, at a character height
// of `pixels`.
QFont InterfaceFont(int pixels);

}  // namespace segregation
