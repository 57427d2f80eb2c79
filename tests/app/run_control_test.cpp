// Run control from the menus: Step on a paused run, and the speeds.
#include "main_window_support.h"

#include <QAction>
#include <ostream>
#include <string>

namespace segregation {
namespace {

using test::MainWindowTest;

// --- Run -----------------------------------------------------------------------------------------

TEST_F(MainWindowTest, StepTakesExactlyOneStepAndOnlyWhilePaused) {
  EXPECT_TRUE(window->A_step->isEnabled());
  QTest::keySequence(form->B_setup, QKeySequence("Ctrl+T"));
  EXPECT_EQ(form->World().StepCount(), 1);
  EXPECT_EQ(form->lbl_Steps->text(), "1");
  EXPECT_EQ(form->RChart1->Elements().size(), 3u);
  // At the default interval of 1 ms a running timer would fire several times in this wait, so an
  // unchanged count shows that Step did not start the run.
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
  // Position in A_speeds; Milliseconds is the interval expected of Timer1, and Status the text
  // after "speed: " in the status label.
  int Index;
  const char* Keys;
  int Milliseconds;
  const char* Status;

  friend void PrintTo(const TSpeedCase& tested, std::ostream* out) { *out << tested.Status; }
};

class Speed : public MainWindowTest, public ::testing::WithParamInterface<TSpeedCase> {};

TEST_P(Speed, SetsTheStepTimersInterval) {
  // Index 0 is the speed already in force, so without first moving to 20 ms the checks below would
  // pass even if Ctrl+1 did nothing.
  if (GetParam().Index == 0) {
    QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+3"));  // away from the default first
  }
  QTest::keySequence(form->Edit_anzAg, QKeySequence(GetParam().Keys));
  EXPECT_TRUE(window->A_speeds[static_cast<std::size_t>(GetParam().Index)]->isChecked());
  EXPECT_EQ(form->Timer1->interval(), GetParam().Milliseconds);
  EXPECT_FALSE(form->Timer1->isActive());  // a paused run stays paused
  // The interval is read again once the run has started, since starting must keep the chosen speed
  // rather than set another.
  window->A_startStop->trigger();
  EXPECT_EQ(form->Timer1->interval(), GetParam().Milliseconds);
  EXPECT_TRUE(StatusShows(window->Lbl_speed, QString("speed: ") + GetParam().Status));
}

// The rates follow from 1000 / Milliseconds: 5 ms gives 200 steps/s and 500 ms gives 2 steps/s.
INSTANTIATE_TEST_SUITE_P(Choices, Speed,
                         ::testing::Values(TSpeedCase{0, "Ctrl+1", 1, "fastest"},
                                           TSpeedCase{1, "Ctrl+2", 5, "200 steps/s"},
                                           TSpeedCase{2, "Ctrl+3", 20, "50 steps/s"},
                                           TSpeedCase{3, "Ctrl+4", 100, "10 steps/s"},
                                           TSpeedCase{4, "Ctrl+5", 500, "2 steps/s"}),
                         [](const auto& tested) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the index is used instead of a status such as "50 steps/s";
                           // the third case ends in "Index2".
                           return "Index" + std::to_string(tested.param.Index);
                         });

}  // namespace
}  // namespace segregation
