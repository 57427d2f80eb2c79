/*
 * Drives a real TForm1 window with synthetic clicks, keys and direct calls of its timer handler,
 * then checks labels, chart elements, drawn pixels and the world behind them. The fixtures build
 * on FormTest, which creates the form in SetUp and pauses it, so most tests advance the run by
 * calling Steps. RunningFormTest leaves the timer going, and its tests wait in an event loop for
 * steps to happen. Threshold and Drawing repeat one test over a table of cases. A message box that
 * a test does not take out of `boxes` fails that test in TearDown.
 */
#include "CellForm.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <string>
#include <vector>

#include "form_support.h"
#include "world_edit.h"
#include "pixel_checks.h"
#include "track_bar.h"
#include "world_checks.h"
#include "world_fixture.h"

namespace segregation {
namespace {

using test::ExpectErrorBox;
using test::FormTest;
using test::OccupancyIsSound;
using test::PixelAt;
using test::PixelsOfColor;
using test::TBoxSeen;
using test::TPaintWatch;
using TKind = TChartElement::TKind;

// Colours are compared exactly. Red is both the curve of satisfied agents and the fill of a centre
// cell, Green is the curve of unsatisfied agents, Grey128 edges the cells and Shade180 fills
// ordinary ones.
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Grey128(128, 128, 128);
const QColor Shade180(180, 180, 180);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

// Start and end are the same point and the colour is invalid, because expected elements are
// compared whole with the chart's own.
TChartElement PenMove(double x, double y) {
  return {TKind::PenMove, x, y, x, y, QColor(), TScalePair::Primary};
}
// Coordinates are chart values, not pixels: x is the step and y a number of agents, so (0, 0, 1,
// 800) rises from nothing at step 0 to 800 agents at step 1.
TChartElement Segment(double x1, double y1, double x2, double y2, QColor color) {
  return {TKind::Segment, x1, y1, x2, y2, color, TScalePair::Primary};
}

// --- The window at start ------------------------------------------------------------------------

TEST_F(FormTest, StartsWithItsDefaultTextsAndARunningWorld) {
  // The trailing space belongs to the window title; the error box's title is expected without it.
  EXPECT_EQ(form->windowTitle(), "Segregation by Move ");
  EXPECT_EQ(form->size(), QSize(800, 482));
  // Equal minimum and maximum sizes keep the user from resizing the window.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_EQ(form->B_setup->text(), "new Setup");
  EXPECT_EQ(form->B_stop->text(), "start / stop");
  EXPECT_EQ(form->CB_mCent->text(), "setup with ten spred centers");
  EXPECT_TRUE(form->CB_mCent->isChecked());
  // No step has ended yet, so the label still holds its initial text and not a 0.
  EXPECT_EQ(form->lbl_Steps->text(), "lbl_Steps");
  EXPECT_EQ(form->lbl_timesteps->text(), ": timesteps");
  EXPECT_EQ(form->Label1->text(), "threshold :");
  EXPECT_EQ(form->Lbl_B->text(), "3/8");
  EXPECT_EQ(form->Label2->text(), "=");
  // 3/8 is 37.5 percent. The decimal sign follows the default locale, which the Threshold cases
  // vary.
  EXPECT_EQ(form->Lbl_P->text(), "37.5");
  EXPECT_EQ(form->Label5->text(), "%");
  EXPECT_EQ(form->Edit_anzAg->text(), "800");
  EXPECT_EQ(form->Lbl_TextAnzahl->text(), QString::fromUtf8(": Anzahl Agenten f\u00fcr Setup"));
  EXPECT_EQ(form->RChart1->Caption(),
            QString::fromUtf8("rot : Durchschnittswert  ||  gr\u00fcn : \u00c4nderungsrate"));

  EXPECT_EQ(form->TrB_thresh->minimum(), 0);
  EXPECT_EQ(form->TrB_thresh->maximum(), 8);
  EXPECT_EQ(form->TrB_thresh->value(), 3);

  EXPECT_EQ(form->Timer1->interval(), 1);
  EXPECT_EQ(form->Timer1->timerType(), Qt::PreciseTimer);

  // 40 by 40 gives 1600 cells, so the default 800 agents fill half of them.
  EXPECT_EQ(World().GridColumns(), 40);
  EXPECT_EQ(World().GridRows(), 40);
  EXPECT_EQ(World().Agents().size(), 800u);
  EXPECT_EQ(World().StepCount(), 0);
  EXPECT_TRUE(OccupancyIsSound(World()));

  EXPECT_EQ(form->RChart1->ScaleLow(TScalePair::Primary, TAxis::Horizontal), 0);
  EXPECT_EQ(form->RChart1->ScaleHigh(TScalePair::Primary, TAxis::Horizontal), 500);
  EXPECT_EQ(form->RChart1->ScaleLow(TScalePair::Primary, TAxis::Vertical), 0);
  EXPECT_EQ(form->RChart1->ScaleHigh(TScalePair::Primary, TAxis::Vertical), 800);
  // A fresh run holds one pen move to the origin, from which both curves start.
  EXPECT_EQ(form->RChart1->Elements(), std::vector<TChartElement>{PenMove(0, 0)});
  // These hold the last plotted counts, where the next step's segments begin.
  EXPECT_EQ(form->PrevSatisfied, 0);
  EXPECT_EQ(form->PrevUnsatisfied, 0);
}

// Fixed controls must match their rectangles exactly. Labels are checked apart, since their width
// depends on the font in use.
TEST_F(FormTest, ControlsSitWhereTheFormPutsThem) {
  struct TPlace {
    QWidget* Control;
    QRect Geometry;
  };
  const std::vector<TPlace> places{
      {form->ZeichenPanel, {8, 9, 404, 404}}, {form->B_setup, {428, 8, 75, 25}},
      {form->B_stop, {508, 8, 75, 25}},       {form->CB_mCent, {592, 16, 161, 17}},
      {form->TrB_thresh, {424, 80, 153, 41}}, {form->Edit_anzAg, {588, 80, 41, 20}},
      {form->RChart1, {416, 128, 369, 320}},  {form->Label2, {514, 61, 7, 12}},
      {form->Label5, {546, 61, 10, 12}},
  };
  for (const TPlace& place : places) {
    EXPECT_EQ(place.Control->geometry(), place.Geometry)
        << place.Control->metaObject()->className();
  }
  // Labels take the width of their caption where it needs more than the form gave: left-aligned
  // ones grow to the right, the right-aligned step count to the left.
  struct TLabelPlace {
    QLabel* Label;
    // Position and height must match; the width is only a lower bound.
    QRect Placed;
  };
  const std::vector<TLabelPlace> labels{
      {form->lbl_timesteps, {648, 48, 47, 12}},   {form->Label1, {434, 61, 49, 12}},
      {form->Lbl_B, {490, 61, 15, 12}},           {form->Lbl_P, {526, 61, 15, 12}},
      {form->Lbl_TextAnzahl, {632, 88, 123, 12}},
  };
  for (const TLabelPlace& label : labels) {
    const QRect actual = label.Label->geometry();
    EXPECT_EQ(actual.topLeft(), label.Placed.topLeft()) << label.Label->text().toStdString();
    EXPECT_EQ(actual.height(), label.Placed.height());
    EXPECT_GE(actual.width(), label.Placed.width());
  }
  const QRect steps = form->lbl_Steps->geometry();
  // QRect::right() is left + width - 1, here 644. The right edge must stay there however far the
  // text grows to the left.
  EXPECT_EQ(steps.right(), 606 + 39 - 1);
  EXPECT_EQ(steps.top(), 48);
  EXPECT_TRUE(form->lbl_Steps->alignment() & Qt::AlignRight);

  EXPECT_EQ(form->ZeichenPanel->frameWidth(), 2);
  EXPECT_EQ(form->ZeichenPanel->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(form->DrawImage->parentWidget(), form->ZeichenPanel);
  // The frame takes 2 pixels on each side, so 404 - 2 * 2 leaves 400 for the view. The surface
  // itself is 404 wide and high, so its last four rows and columns stay out of sight.
  EXPECT_EQ(form->DrawImage->geometry(), QRect(2, 2, 400, 400));
  EXPECT_EQ(form->Surface().Size(), QSize(404, 404));
}

TEST_F(FormTest, TabGoesThroughTheControlsInTheFormsOrder) {
  const std::vector<QWidget*> order{form->B_setup, form->B_stop, form->Edit_anzAg, form->CB_mCent,
                                    form->TrB_thresh};
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    QWidget* next = order[i]->nextInFocusChain();
    // Skips widgets that cannot take the focus, but stops at the first one that can, so a
    // focusable widget slipped in between two controls fails the test.
    while (next != order[i + 1] && next->focusPolicy() == Qt::NoFocus) {
      next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, order[i + 1]) << i;
  }
  EXPECT_EQ(form->ZeichenPanel->focusPolicy(), Qt::NoFocus);
}

TEST_F(FormTest, UsesTahomaAtTenPixelsAndElevenOnTheChart) {
  EXPECT_EQ(form->font().pixelSize(), 10);
  EXPECT_EQ(form->RChart1->font().pixelSize(), 11);
  // QFont::family() gives the family asked for, whatever is installed; QFontInfo below gives the
  // one really used, which is tested only where the Tahoma file exists.
  EXPECT_EQ(InterfaceFont(10).family(), form->font().family());
  if (QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) {
    EXPECT_EQ(QFontInfo(form->font()).family(), "Tahoma");
    EXPECT_EQ(QFontInfo(form->RChart1->font()).family(), "Tahoma");
  }
}

TEST_F(FormTest, EveryCaptionFitsItsControl) {
  for (QLabel* label : {form->lbl_Steps, form->lbl_timesteps, form->Label1, form->Lbl_B,
                        form->Label2, form->Lbl_P, form->Label5, form->Lbl_TextAnzahl}) {
    const QFontMetrics metrics(label->font());
    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width())
        << label->text().toStdString();
    EXPECT_LE(metrics.height(), label->height()) << label->text().toStdString();
  }
  // The widest numbers these labels show.
  form->ShowStepCount(99999);
  // End moves the bar to 8, so the labels read 8/8 and 100; 37.5 was already measured in the loop
  // above.
  QTest::keyClick(form->TrB_thresh, Qt::Key_End);
  for (QLabel* label : {form->lbl_Steps, form->Lbl_B, form->Lbl_P}) {
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
        << label->text().toStdString();
  }
  QStyle* style = form->style();
  for (QPushButton* button : {form->B_setup, form->B_stop}) {
    const QFontMetrics metrics(button->font());
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    EXPECT_LE(metrics.horizontalAdvance(button->text()) + 2 * margin, button->width());
    EXPECT_LE(metrics.height() + 2 * margin, button->height());
  }
  EXPECT_LE(form->CB_mCent->sizeHint().width(), form->CB_mCent->width());
  EXPECT_LE(form->CB_mCent->sizeHint().height(), form->CB_mCent->height());
  const QFontMetrics editMetrics(form->Edit_anzAg->font());
  const int editFrame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, form->Edit_anzAg);
  // 1600 is the largest count the grid can hold, so it has to be readable in the edit field, with
  // four pixels to spare.
  EXPECT_LE(editMetrics.horizontalAdvance("1600") + 2 * editFrame + 4, form->Edit_anzAg->width());
  EXPECT_LE(editMetrics.height() + 2 * editFrame, form->Edit_anzAg->height());
}

// --- The threshold -------------------------------------------------------------------------------

struct TThresholdCase {
  const char* Name;
  QLocale::Language Language;
  QLocale::Territory Territory;
  // Pressed in order on the track bar, which starts at 3.
  std::vector<Qt::Key> Keys;
  int Eighths;
  // The expected text in the case's own locale, with its decimal sign.
  const char* Percent;

  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const TThresholdCase& tested, std::ostream* out) { *out << tested.Name; }
};

// Runs each case under its own default locale, which is in force from before the form is built
// until after it is destroyed.
class Threshold : public FormTest, public ::testing::WithParamInterface<TThresholdCase> {
 protected:
  void SetUp() override {
    // Must come before the form is built: GermanStart presses no key, so its 37,5 can only come
    // from the form's construction.
    QLocale::setDefault(QLocale(GetParam().Language, GetParam().Territory));
    FormTest::SetUp();
  }
  void TearDown() override {
    FormTest::TearDown();
    // The form goes before the locale is put back, so it lives under one locale throughout.
    form.reset();
    // The default locale is shared by the whole process; left German, it would turn the 37.5 that
    // other tests expect into 37,5.
    QLocale::setDefault(QLocale::c());
  }

  // The agent in cell (5, 5), kind 0, amid `like` neighbours of its kind and `unlike` of the
  // other, all alone on the grid otherwise: satisfied after a census?
  bool SatisfiedAmid(int like, int unlike) {
    {
      // `edit` must go out of scope before the census below, because its changes reach the world
      // only then.
      auto edit = test::Edit(World());
      edit.Agents().clear();
      for (int row = 0; row < World().GridRows(); ++row) {
        for (int column = 0; column < World().GridColumns(); ++column) {
          // Emptying the agent list does not free the cells, so each one is cleared as well.
          edit.Cell(column, row).Occupied = false;
        }
      }
      const auto settle = [&](int column, int row, int kind) { edit.AddAgent(column, row, kind); };
      // Added first, so this is the agent that front() returns after the census.
      settle(5, 5, 0);
      int placed = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // Fills the neighbours row by row, the like ones first, and skips the centre. With 4
          // like and 4 unlike, (4, 4), (5, 4), (6, 4) and (4, 5) get kind 0 and the other four
          // kind 1. A sum below 8 leaves the last cells empty.
          if ((dx != 0 || dy != 0) && placed < like + unlike) {
            settle(5 + dx, 5 + dy, placed < like ? 0 : 1);
            ++placed;
          }
        }
      }
    }  // the world takes in the edits
    World().UpdateSatisfaction();
    return World().Agents().front().Satisfied;
  }
};

// Checks one setting from both ends: the keys must change the labels, and the same value must
// decide who is satisfied. At 3/8, three like neighbours of eight fail and four pass.
TEST_P(Threshold, ShowsTheTrackBarInEighthsAndPercentAndTheCensusUsesIt) {
  for (const Qt::Key key : GetParam().Keys) {
    QTest::keyClick(form->TrB_thresh, key);
  }
  const int eighths = GetParam().Eighths;
  ASSERT_EQ(form->TrB_thresh->value(), eighths);
  EXPECT_EQ(form->Lbl_B->text(), QString::number(eighths) + "/8");
  EXPECT_EQ(form->Lbl_P->text(), QString::fromUtf8(GetParam().Percent));
  // A like share of exactly the threshold does not satisfy; one more like neighbour does.
  EXPECT_FALSE(SatisfiedAmid(eighths, 8 - eighths));
  // At 8/8 no higher share exists, so even eight like neighbours of eight leave the agent
  // unsatisfied.
  if (eighths < 8) {
    EXPECT_TRUE(SatisfiedAmid(eighths + 1, 7 - eighths));
  }
}

using Keys = std::vector<Qt::Key>;
// The arrow keys move the bar by 1 and the page keys by 2: Home, PageUp, Right goes 0, 2, 3, and
// End, PageDown, PageDown, Left goes 8, 6, 4, 3. The lambda makes each name part of a test name,
// so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Locales, Threshold,
    ::testing::Values(
        TThresholdCase{"EnglishHome", QLocale::English, QLocale::UnitedStates, Keys{Qt::Key_Home},
                       0, "0"},
        TThresholdCase{"EnglishStart", QLocale::English, QLocale::UnitedStates, Keys{}, 3, "37.5"},
        TThresholdCase{"EnglishBackToThree", QLocale::English, QLocale::UnitedStates,
                       Keys{Qt::Key_Home, Qt::Key_PageUp, Qt::Key_Right}, 3, "37.5"},
        TThresholdCase{"EnglishEnd", QLocale::English, QLocale::UnitedStates, Keys{Qt::Key_End}, 8,
                       "100"},
        TThresholdCase{"EnglishOneLeft", QLocale::English, QLocale::UnitedStates,
                       Keys{Qt::Key_Left}, 2, "25"},
        TThresholdCase{"GermanHome", QLocale::German, QLocale::Germany, Keys{Qt::Key_Home}, 0, "0"},
        TThresholdCase{"GermanStart", QLocale::German, QLocale::Germany, Keys{}, 3, "37,5"},
        TThresholdCase{"GermanBackToThree", QLocale::German, QLocale::Germany,
                       Keys{Qt::Key_End, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Left}, 3,
                       "37,5"},
        TThresholdCase{"GermanEnd", QLocale::German, QLocale::Germany, Keys{Qt::Key_End}, 8, "100"},
        TThresholdCase{"GermanPageUp", QLocale::German, QLocale::Germany, Keys{Qt::Key_PageUp}, 5,
                       "62,5"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

class RunningFormTest : public FormTest {
 protected:
  // Set in the constructor because GoogleTest calls SetUp after it, and MakeForm reads the flag
  // there.
  RunningFormTest() { pausedAtStart = false; }
};

TEST_F(RunningFormTest, StepsGoOnWhileTheErrorBoxIsOpen) {
  ShowForm();
  TypeAgentCount("2000");
  // Stays -1 if the box never opened, which the check after the click detects.
  int stepsWhenOpened = -1;
  bool stepsWentOn = false;
  // Has to be set before the click: the click returns only once the box is closed, and this runs
  // inside the box's own event loop.
  boxes.WhileOpen = [&] {
    stepsWhenOpened = World().StepCount();
    // The 20000 milliseconds are a limit, not a delay; the wait ends as soon as three more steps
    // have run.
    stepsWentOn =
        QTest::qWaitFor([&] { return World().StepCount() >= stepsWhenOpened + 3; }, 20000);
  };
  Click(form->B_setup);
  // Take() empties the record, so TearDown does not report this expected box as a failure.
  ExpectErrorBox(boxes.Take(), "'2000' agents do not fit on the 1600 cells.");
  EXPECT_GE(stepsWhenOpened, 0);
  EXPECT_TRUE(stepsWentOn);
  EXPECT_TRUE(form->Timer1->isActive());
  // The refused setup leaves the old run with its 800 agents in place.
  EXPECT_EQ(World().Agents().size(), 800u);
  EXPECT_TRUE(OccupancyIsSound(World()));
}

// --- Run control ---------------------------------------------------------------------------------

TEST_F(FormTest, AnEmptyPopulationStopsAtTheFirstStep) {
  TypeAgentCount("0");
  Click(form->B_setup);
  ASSERT_TRUE(form->Timer1->isActive());
  // The step comes from the real timer here, not from Steps, so the test also sees that the
  // handler stops the timer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Timer1->isActive(); }, 20000));
  EXPECT_EQ(form->lbl_Steps->text(), "1");
  EXPECT_EQ(World().StepCount(), 1);
  EXPECT_TRUE(World().Agents().empty());
  // The vertical bound is the agent count, here 0, and both curves run flat from (0, 0) to (1, 0).
  EXPECT_EQ(form->RChart1->ScaleHigh(TScalePair::Primary, TAxis::Vertical), 0);
  EXPECT_EQ(form->RChart1->Elements(),
            (std::vector<TChartElement>{PenMove(0, 0), Segment(0, 0, 1, 0, Red),
                                        Segment(0, 0, 1, 0, Green)}));
  // No agent is drawn.
  const QImage& surface = form->Surface().Image();
  EXPECT_TRUE(PixelsOfColor(surface, Black, surface.rect()).isEmpty());
}

TEST_F(FormTest, NewSetupWhilePausedStartsTheNewRunAtOnce) {
  Steps(3);
  ASSERT_EQ(form->lbl_Steps->text(), "3");
  TypeAgentCount("500");
  Click(form->B_setup);
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_EQ(World().StepCount(), 0);
  EXPECT_EQ(form->lbl_Steps->text(), "3");  // until the new run's first step ends
  EXPECT_EQ(World().Agents().size(), 500u);
  EXPECT_TRUE(OccupancyIsSound(World()));
  // Three steps had left 1 + 2 * 3 = 7 elements; the new setup drops them and starts again with
  // the pen move.
  EXPECT_EQ(form->RChart1->Elements(), std::vector<TChartElement>{PenMove(0, 0)});
  // Without this reset the new curves would begin at the old run's counts.
  EXPECT_EQ(form->PrevSatisfied, 0);
  EXPECT_EQ(form->PrevUnsatisfied, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return World().StepCount() > 0; }, 20000));
  // No event loop runs between the two readings, so no tick can come between them.
  EXPECT_EQ(form->lbl_Steps->text(), QString::number(World().StepCount()));
}

TEST_F(RunningFormTest, StartStopPausesAndResumes) {
  Click(form->B_stop);
  EXPECT_FALSE(form->Timer1->isActive());
  // Long enough for a timer of one millisecond to tick if it were still on.
  QTest::qWait(20);
  EXPECT_EQ(World().StepCount(), 0);
  Click(form->B_stop);
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_TRUE(QTest::qWaitFor([&] { return World().StepCount() > 0; }, 20000));
}

TEST_F(FormTest, StartStopTwiceLeavesAPausedRunPaused) {
  // SetUp has already paused the run, so the first click starts it and the second pauses it again.
  Click(form->B_stop);
  Click(form->B_stop);
  EXPECT_FALSE(form->Timer1->isActive());
  QTest::qWait(20);
  EXPECT_EQ(World().StepCount(), 0);
}

TEST_F(RunningFormTest, StartStopTwiceLeavesARunningRunRunning) {
  // Here the timer is on, so the first click pauses the run and the second resumes it.
  Click(form->B_stop);
  Click(form->B_stop);
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_TRUE(QTest::qWaitFor([&] { return World().StepCount() > 0; }, 20000));
}

// --- The chart -----------------------------------------------------------------------------------

TEST_F(FormTest, FirstStepPlotsEveryAgentUnsatisfied) {
  // Steps calls the timer's handler directly, so the run advances although the timer is off.
  Steps(1);
  EXPECT_EQ(form->RChart1->Elements(),
            (std::vector<TChartElement>{PenMove(0, 0), Segment(0, 0, 1, 0, Red),
                                        Segment(0, 0, 1, 800, Green)}));
  EXPECT_EQ(form->PrevSatisfied, 0);
  EXPECT_EQ(form->PrevUnsatisfied, 800);
  Steps(1);
  const auto& elements = form->RChart1->Elements();
  ASSERT_EQ(elements.size(), 5u);
  // Each new segment starts where its curve ended, at (1, 0) and (1, 800), and ends at the counts
  // the world now holds.
  EXPECT_EQ(elements[3], Segment(1, 0, 2, World().SatisfiedCount(), Red));
  EXPECT_EQ(elements[4], Segment(1, 800, 2, World().UnsatisfiedCount(), Green));
}

TEST_F(FormTest, AStepsSegmentsAreOnScreenWhenTheStepHasEnded) {
  ShowForm();
  // Lets the paints caused by showing the window pass before the watch begins to count.
  QTest::qWait(100);
  TPaintWatch watch(*form->RChart1);
  Steps(1);
  // A paint left over from showing the window may come first on a loaded machine; the step's
  // segments follow without another step.
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.ElementsAtLastPaint == 3u; }, 5000))
      << watch.Paints << " paints, the last with " << watch.ElementsAtLastPaint << " elements";
  // And after a new setup the old curves are gone from the screen without another step.
  const int paints = watch.Paints;
  TypeAgentCount("300");
  Click(form->B_setup);
  // Stops the new run before the event loop can deliver a tick, so the chart keeps just its pen
  // move, the one element awaited below.
  Click(form->B_stop);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return watch.Paints > paints && watch.ElementsAtLastPaint == 1u; }, 5000));
}

TEST_F(FormTest, StepFourHundredNinetyNineIsTheLastPlotted) {
  NewPausedRun("40");
  // Each step adds two segments, so 498 steps give 997 elements and the next one 999. The handler
  // is called directly, so the run goes on even if the form would have stopped its timer.
  Steps(498);
  EXPECT_EQ(form->RChart1->Elements().size(), 1u + 2 * 498);
  Steps(1);
  const std::vector<TChartElement> plotted = form->RChart1->Elements();
  ASSERT_EQ(plotted.size(), 999u);
  EXPECT_EQ(plotted.back().X1, 498);
  EXPECT_EQ(plotted.back().X2, 499);
  // Green is plotted after red, so it is the last element of a step.
  EXPECT_EQ(plotted.back().Color, Green);
  // Steps 500 and 501 add nothing to the chart, yet the step label counts them.
  Steps(2);
  EXPECT_EQ(form->RChart1->Elements(), plotted);
  EXPECT_EQ(form->lbl_Steps->text(), "501");
}

// Once a run goes on past step 499, a line below the chart says that its later steps are not
// plotted; a new run takes it away again.
TEST_F(FormTest, ChartSaysWhenARunWentPastItsLastPlottedStep) {
  ShowForm();
  NewPausedRun("40");
  QTest::keyClick(form->TrB_thresh, Qt::Key_End);  // 8/8: the run never stops by itself
  // The lowest 20 pixel rows of the chart, where the note is drawn.
  const QRect below(0, form->RChart1->height() - 20, form->RChart1->width(), 20);
  // Each call renders the chart afresh and returns the rectangle around the dark pixels, empty
  // when there are none.
  const auto noteInk = [this, &below] {
    return test::DarkPixels(form->RChart1->grab().toImage(), below);
  };
  Steps(499);
  EXPECT_EQ(form->RChart1->Note(), "");
  EXPECT_TRUE(noteInk().isEmpty());
  Steps(1);
  EXPECT_EQ(form->RChart1->Note(), TForm1::PastTheChartNote);
  const QRect ink = noteInk();
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.right(), form->RChart1->PlotArea().right());  // ends with the plot area
  // Wide enough to be a line of text and not a stray mark.
  EXPECT_GT(ink.width(), 150);
  Click(form->B_setup);
  EXPECT_EQ(form->RChart1->Note(), "");
  EXPECT_TRUE(noteInk().isEmpty());
}

TEST_F(FormTest, VerticalBoundFollowsTheAgentCountOnlyOnSetup) {
  // Typing alone changes nothing in the current run; the bound stays at 800 until the setup button
  // is clicked.
  TypeAgentCount("300");
  Steps(2);
  EXPECT_EQ(form->RChart1->ScaleHigh(TScalePair::Primary, TAxis::Vertical), 800);
  Click(form->B_setup);
  EXPECT_EQ(form->RChart1->ScaleHigh(TScalePair::Primary, TAxis::Vertical), 300);
  EXPECT_EQ(form->RChart1->ScaleLow(TScalePair::Primary, TAxis::Vertical), 0);
  EXPECT_EQ(form->RChart1->ScaleHigh(TScalePair::Primary, TAxis::Horizontal), 500);
  std::vector<QString> labels;
  for (const TScaleTick& tick : form->RChart1->Ticks(TAxis::Vertical)) {
    labels.push_back(tick.Label);
  }
  // The ticks follow the new bound as well, one for every 100 agents up to 300.
  EXPECT_EQ(labels, (std::vector<QString>{"0", "100", "200", "300"}));
}

TEST_F(FormTest, ChartShowsBothSeriesInItsFramedPlotArea) {
  Steps(30);
  const QImage image = form->RChart1->grab().toImage();
  // Lies within the frame, whose top line is at y = 20 and right line at x = 349, as checked
  // below.
  const QRect inside(QPoint(51, 21), QPoint(348, 279));
  EXPECT_FALSE(PixelsOfColor(image, Red, inside).isEmpty());
  EXPECT_FALSE(PixelsOfColor(image, Green, inside).isEmpty());
  // The curves must not spill out of the plot area: no red in the 50 columns at the left, no green
  // from column 350 to the chart's last, 368.
  EXPECT_TRUE(PixelsOfColor(image, Red, QRect(QPoint(0, 0), QPoint(49, 319))).isEmpty());
  EXPECT_TRUE(PixelsOfColor(image, Green, QRect(QPoint(350, 0), QPoint(368, 319))).isEmpty());
  EXPECT_EQ(PixelAt(image, 200, 20), Black);
  EXPECT_EQ(PixelAt(image, 349, 150), Black);
  EXPECT_FALSE(test::DarkPixels(image, QRect(QPoint(200, 0), QPoint(349, 19))).isEmpty());
}

// --- The drawing ---------------------------------------------------------------------------------

struct TDrawingCase {
  const char* Name;
  bool TenCenters;
  // Steps run before the surface is compared with the world.
  int Steps;

  friend void PrintTo(const TDrawingCase& tested, std::ostream* out) { *out << tested.Name; }
};

class Drawing : public FormTest, public ::testing::WithParamInterface<TDrawingCase> {};

TEST_P(Drawing, SurfaceShowsEveryCellAndAgentAsTheWorldHasThem) {
  // The form starts with the box ticked, so only the other cases need a new setup.
  if (!GetParam().TenCenters) {
    form->CB_mCent->setChecked(false);
    NewPausedRun("800");
  }
  Steps(GetParam().Steps);
  ASSERT_TRUE(OccupancyIsSound(World()));
  // Indexed by row * 40 + column; null marks a cell where no agent stands.
  std::vector<const TAgent*> standing(1600, nullptr);
  for (const TAgent& agent : World().Agents()) {
    standing[static_cast<std::size_t>(agent.Row * 40 + agent.Column)] = &agent;
  }
  const QImage& surface = form->Surface().Image();
  int centres = 0;
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 40; ++column) {
      const TCell& cell = World().Cell(column, row);
      const QColor fill = cell.IsCenter ? Red : Shade180;
      centres += cell.IsCenter ? 1 : 0;
      // Each cell is 10 pixels square: column 3, row 2 covers x 30 to 39 and y 20 to 29. Its two
      // tested corners are edge, (31, 21) is fill, and (35, 25) and (32, 24) show the agent, or
      // the fill if the cell is empty.
      const int x = 10 * column;
      const int y = 10 * row;
      ASSERT_EQ(PixelAt(surface, x, y), Grey128) << column << ", " << row;
      ASSERT_EQ(PixelAt(surface, x + 9, y + 9), Grey128) << column << ", " << row;
      ASSERT_EQ(PixelAt(surface, x + 1, y + 1), fill) << column << ", " << row;
      const TAgent* agent = standing[static_cast<std::size_t>(row * 40 + column)];
      const QColor middle = agent == nullptr ? fill : agent->Kind == 0 ? Black : White;
      ASSERT_EQ(PixelAt(surface, x + 5, y + 5), middle) << column << ", " << row;
      ASSERT_EQ(PixelAt(surface, x + 2, y + 4), middle) << column << ", " << row;
    }
  }
  if (GetParam().TenCenters) {
    // One to ten marked cells pass here; without the box there must be exactly one, at (20, 20).
    EXPECT_GE(centres, 1);
    EXPECT_LE(centres, 10);
  } else {
    EXPECT_EQ(centres, 1);
    EXPECT_TRUE(World().Cell(20, 20).IsCenter);
  }
}

// The cases with 0 steps test the drawing made by the setup alone; those with 25 also test that
// cells left by moving agents get their fill back.
INSTANTIATE_TEST_SUITE_P(Setups, Drawing,
                         ::testing::Values(TDrawingCase{"TenCentresAtStart", true, 0},
                                           TDrawingCase{"TenCentresAfterSteps", true, 25},
                                           TDrawingCase{"MiddleCentreAtStart", false, 0},
                                           TDrawingCase{"MiddleCentreAfterSteps", false, 25}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(FormTest, PanelShowsExactlyTheTopLeftFourHundredPixelsOfTheSurface) {
  // Mark the surface so that every part of it is known by its colour.
  const TColor inner{1, 2, 3};
  const TColor beyond{250, 0, 250};
  TCanvas& canvas = form->Surface();
  canvas.SetPenWidth(0);
  canvas.SetPenColor(beyond);
  canvas.SetBrushColor(beyond);
  // Covers the whole surface first; the second rectangle then overpaints all but the last four
  // rows and columns, which must not appear in the panel.
  canvas.Rectangle(0, 0, 404, 404);
  canvas.SetPenColor(inner);
  canvas.SetBrushColor(inner);
  canvas.Rectangle(0, 0, 400, 400);
  const QImage panel = form->ZeichenPanel->grab().toImage();
  ASSERT_EQ(panel.size(), QSize(404, 404));
  // The surface's origin lands at (2, 2), just inside the frame.
  EXPECT_EQ(PixelsOfColor(panel, QColor(1, 2, 3), panel.rect()), QRect(2, 2, 400, 400));
  EXPECT_TRUE(PixelsOfColor(panel, QColor(250, 0, 250), panel.rect()).isEmpty());
  for (int i = 0; i < 404; ++i) {
    // The two outermost rows and columns on each side belong to the frame.
    for (const int edge : {0, 1, 402, 403}) {
      ASSERT_NE(PixelAt(panel, i, edge), QColor(1, 2, 3)) << i << ", " << edge;
      ASSERT_NE(PixelAt(panel, edge, i), QColor(1, 2, 3)) << edge << ", " << i;
    }
  }
}

// --- Closing -------------------------------------------------------------------------------------

TEST_F(RunningFormTest, ClosingARunningWindowReleasesItsParts) {
  ShowForm();
  ASSERT_TRUE(QTest::qWaitFor([&] { return World().StepCount() > 2; }, 20000));
  // A QPointer turns null when its object is deleted, so these can be asked after the form is
  // gone.
  const QPointer<QFrame> panel(form->ZeichenPanel);
  const QPointer<TImageView> view(form->DrawImage);
  form->close();
  // Called directly, so that what follows does not depend on whether close() led to it.
  form->FormDestroy();
  EXPECT_FALSE(form->Timer1->isActive());
  // The world stays with the window; the handlers do nothing now.
  const int steps = World().StepCount();
  form->Timer1Timer();
  form->B_setupClick();
  form->B_stopClick();
  EXPECT_EQ(World().StepCount(), steps);
  EXPECT_FALSE(form->Timer1->isActive());
  form->FormDestroy();  // a second time changes nothing
  // Destroys the form early; TearDown looks only at `boxes`, so it does not need one.
  form.reset();
  EXPECT_TRUE(panel.isNull()) << "the drawing panel goes with the window";
  EXPECT_TRUE(view.isNull());
  QTest::qWait(50);  // nothing left to tick or repaint
}

// The track bar's tick marks sit just below its thumb and groove, one per eighth under each of
// the thumb's places, not along the control's bottom edge.
TEST_F(FormTest, TrackBarsTicksSitByItsGroove) {
  ShowForm();
  const QImage bar = form->TrB_thresh->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QColor background = form->TrB_thresh->palette().color(QPalette::Window);
  // Lightness runs from 0 to 255, so only clearly dark pixels count as a tick.
  const auto isTick = [&bar](int x, int y) { return bar.pixelColor(x, y).lightness() < 80; };
  int bodyBottom = -1;  // the lowest row of the groove and thumb
  int tickTop = -1;
  int tickBottom = -1;
  // Scans from the top and stops extending the body at the first dark pixel. With the body down to
  // row 20 and ticks in rows 24 to 27, it finds 20, 24 and 27, and a tick length of 27 - 24 + 1 =
  // 4.
  for (int y = 0; y < bar.height(); ++y) {
    for (int x = 0; x < bar.width(); ++x) {
      if (isTick(x, y)) {
        tickTop = tickTop < 0 ? y : tickTop;
        tickBottom = y;
      } else if (tickTop < 0 && bar.pixelColor(x, y) != background) {
        bodyBottom = y;
      }
    }
  }
  ASSERT_GE(bodyBottom, 0);
  ASSERT_GT(tickTop, bodyBottom);
  EXPECT_LE(tickTop - bodyBottom, TTrackBar::TickGap + 2);
  EXPECT_EQ(tickBottom - tickTop + 1, TTrackBar::TickLength);
  EXPECT_LT(tickBottom, bar.height() - 4) << "the ticks lie along the bottom edge";
  // Nine marks, the first and last under the thumb at 0/8 and 8/8, evenly spaced.
  std::vector<int> marks;
  for (int x = 0; x < bar.width(); ++x) {
    // A mark begins at a dark pixel with no dark one to its left, so a mark two pixels wide counts
    // once.
    if (isTick(x, tickTop) && (x == 0 || !isTick(x - 1, tickTop))) {
      marks.push_back(x);
    }
  }
  ASSERT_EQ(marks.size(), 9u);
  for (std::size_t i = 1; i < marks.size(); ++i) {
    // Nine marks have eight gaps. A span of 130 pixels averages 16.25, so gaps of 16 and 17 both
    // pass; the tolerance allows for whole pixels.
    EXPECT_NEAR(marks[i] - marks[i - 1], (marks.back() - marks.front()) / 8.0, 1.0) << i;
  }
}

// Every control says what it does when the pointer rests on it.
TEST_F(FormTest, ControlsHaveTooltips) {
  ShowForm();
  for (QWidget* control :
       std::vector<QWidget*>{form->B_setup, form->B_stop, form->CB_mCent, form->TrB_thresh,
                             form->Edit_anzAg, form->ZeichenPanel, form->RChart1,
                             form->lbl_Steps}) {
    EXPECT_FALSE(control->toolTip().isEmpty()) << control->metaObject()->className();
  }
  EXPECT_TRUE(form->Edit_anzAg->toolTip().contains("1600"));
  // The chart's tooltip mentions blue only once the like share is shown.
  EXPECT_FALSE(form->RChart1->toolTip().contains("blue"));
  form->SetLikeShareShown(true);
  EXPECT_TRUE(form->RChart1->toolTip().contains("blue"));
  // Shown where the pointer rests.
  const QPoint at(10, 10);
  // Sends the event Qt itself sends when the pointer rests, so the test needs no real pointer or
  // hover delay.
  QHelpEvent help(QEvent::ToolTip, at, form->B_setup->mapToGlobal(at));
  QApplication::sendEvent(form->B_setup, &help);
  EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
  EXPECT_EQ(QToolTip::text(), form->B_setup->toolTip());
  // The tooltip belongs to the whole application and could otherwise stay visible into a later
  // test.
  QToolTip::hideText();
}

}  // namespace
}  // namespace segregation
