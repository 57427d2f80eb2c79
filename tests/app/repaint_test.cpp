// The running window is composed at most once per screen frame, however often the world changes
// what it shows.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <memory>

#include "form_support.h"
#include "repaint_pacer.h"

namespace segregation {
namespace {

using test::FormTest;
using test::TPaintWatch;

// The step label changes with every step, the drawing surface and the chart nearly as often; what
// the screen shows of them is brought up to date once per frame. Load only ever delays steps,
// frames and paints: the run goes on for a number of steps however long they take, and the clock
// runs from before the first change to after the last paint counted.
TEST_F(FormTest, RunningWindowIsComposedAtMostOncePerFrame) {
  ShowForm();
  QTest::qWait(100);
  QElapsedTimer clock;
  clock.start();
  TPaintWatch label(*form->lbl_Steps);
  TPaintWatch surface(*form->DrawImage);
  TPaintWatch chart(*form->RChart1);
  QTest::keyClick(form->TrB_thresh, Qt::Key_End);  // 8/8: the run never stops by itself
  const int stepsBefore = World().StepCount();
  Click(form->B_stop);  // the run goes on
  const bool ran = QTest::qWaitFor([&] { return World().StepCount() - stepsBefore >= 300; }, 60000);
  Click(form->B_stop);
  const int steps = World().StepCount() - stepsBefore;
  QTest::qWait(100);  // the last frame ends
  const qint64 elapsed = clock.elapsed();

  ASSERT_TRUE(ran) << steps << " steps in " << elapsed << " ms";
  ASSERT_GT(steps, 0);
  // Compositions lie at least a frame apart; the frame a change opens, and the one that ends after
  // the last change.
  const qint64 frames = elapsed / ScreenFrameMilliseconds() + 2;
  for (const auto& [name, paints] :
       {std::pair{"step label", label.Paints}, std::pair{"drawing surface", surface.Paints},
        std::pair{"chart", chart.Paints}}) {
    EXPECT_GE(paints, 1) << name;
    EXPECT_LE(paints, std::min<qint64>(frames, steps + 1))
        << name << ": " << steps << " steps in " << elapsed << " ms";
  }
  EXPECT_EQ(form->lbl_Steps->text(), QString::number(World().StepCount()));
}

// A window has one pacer, whichever of its widgets asks for it, and owns it: the pacer goes
// with the window. A widget moved to another window is paced by that window's pacer.
TEST(RepaintPacer, IsOnePerWindowAndGoesWithIt) {
  auto window = std::make_unique<QWidget>();
  auto* panel = new QWidget(window.get());
  auto* label = new QLabel(panel);
  TRepaintPacer& pacer = TRepaintPacer::Of(*label);
  EXPECT_EQ(&TRepaintPacer::Of(*window), &pacer);
  EXPECT_EQ(&TRepaintPacer::Of(*panel), &pacer);
  EXPECT_EQ(pacer.parent(), window.get());
  EXPECT_EQ(window->findChildren<QObject*>().size(), 3);  // the panel, the label, the pacer

  QWidget other;
  TRepaintPacer& otherPacer = TRepaintPacer::Of(other);
  EXPECT_NE(&otherPacer, &pacer);
  panel->setParent(&other);
  EXPECT_EQ(&TRepaintPacer::Of(*label), &otherPacer);

  const QPointer<QObject> kept(&pacer);
  window.reset();
  EXPECT_TRUE(kept.isNull());
}

}  // namespace
}  // namespace segregation
