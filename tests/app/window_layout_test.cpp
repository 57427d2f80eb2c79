// The window around the form: the form unchanged between the menu bar and the status bar, and
// what the screen shows of it.
#include "main_window_support.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSlider>
#include <QImage>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <vector>

namespace segregation {
namespace {

using test::MainWindowTest;

// --- The window ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, HoldsTheFormUnchangedBetweenItsMenuBarAndStatusBar) {
  EXPECT_EQ(form->parentWidget(), window->centralWidget());
  EXPECT_EQ(form->size(), QSize(800, 482));
  EXPECT_EQ(form->B_setup->geometry(), QRect(428, 8, 75, 25));
  EXPECT_EQ(window->windowTitle(), "Segregation by Move ");
  EXPECT_EQ(form->mapTo(window.get(), QPoint(0, 0)), QPoint(0, window->menuBar()->height()));
  EXPECT_EQ(window->width(), 800);
  // The form shows down to 8 pixels below its chart, as its grid stands 8 pixels from its left
  // edge; the band below, where it holds nothing, gives way to the status bar.
  const int shown = form->RChart1->geometry().bottom() + 1 + 8;
  EXPECT_EQ(shown, 456);
  EXPECT_EQ(window->centralWidget()->size(), QSize(800, shown));
  EXPECT_EQ(window->statusBar()->geometry().top(), window->menuBar()->height() + shown);
  EXPECT_EQ(window->height(), window->menuBar()->height() + shown + window->statusBar()->height());
  for (const QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(QRect(0, 0, 800, shown).contains(control->geometry()))
        << control->metaObject()->className();
  }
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

// The window stands at the screen's top left with its frame: under a window manager its title bar
// and border are on the screen, its inside below and right of them, so that it can be moved by
// its title bar. (Under tests/app/under_xvfb.sh --window-manager; elsewhere only the frame's
// corner is checked.)
TEST(WindowFrame, LiesOnTheScreenTitleBarAndAll) {
  TMainWindow window;
  window.Form->B_stopClick();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QPoint topLeft = window.screen()->availableGeometry().topLeft();
  const bool managed = !qEnvironmentVariableIsEmpty("SEGREGATION_WINDOW_MANAGER");
  // The manager frames the window some time after it is shown.
  const auto placed = [&window, topLeft, managed] {
    return window.frameGeometry().topLeft() == topLeft &&
           (!managed || window.geometry().top() > window.frameGeometry().top());
  };
  static_cast<void>(QTest::qWaitFor(placed, 5000));  // checked below
  EXPECT_EQ(window.frameGeometry().topLeft(), topLeft);
  EXPECT_GE(window.geometry().top(), window.frameGeometry().top());
  EXPECT_GE(window.geometry().left(), window.frameGeometry().left());
  if (managed) {
    EXPECT_GT(window.geometry().top(), window.frameGeometry().top()) << "no title bar";
    EXPECT_TRUE(window.screen()->geometry().contains(window.frameGeometry()));
  }
}

// The window keeps no settings of its own: whatever was chosen in one, the next opens with the
// form's defaults, running, at the fastest speed, the chart without the like share.
TEST_F(MainWindowTest, ANewWindowOpensWithTheDefaultsWhateverTheLastOneChose) {
  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+4"));
  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+L"));
  form->Edit_anzAg->setText("300");
  form->CB_mCent->setChecked(false);
  QTest::keyClick(form->TrB_thresh, Qt::Key_End);
  window->A_newSetup->trigger();
  dialogs.FilePath = folder.filePath("run.csv");
  window->A_exportData->trigger();
  window.reset();

  TMainWindow next;
  EXPECT_TRUE(next.Form->Running());
  EXPECT_EQ(next.Form->StepInterval(), TForm1::FastestStepMilliseconds);
  EXPECT_TRUE(next.A_speeds[0]->isChecked());
  EXPECT_FALSE(next.A_showLikeShare->isChecked());
  EXPECT_FALSE(next.Form->LikeShareShown());
  EXPECT_EQ(next.Form->Edit_anzAg->text(), "800");
  EXPECT_TRUE(next.Form->CB_mCent->isChecked());
  EXPECT_EQ(next.Form->TrB_thresh->value(), 3);
  EXPECT_EQ(next.Form->RunSettings().Agents, 800);
  EXPECT_EQ(next.Form->RunSettings().ThresholdEighths, 3);
  EXPECT_TRUE(next.Form->RunSettings().TenCenters);
  next.Form->B_stopClick();
}

}  // namespace
}  // namespace segregation
