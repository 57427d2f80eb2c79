// The running window is composed at most once per screen frame, however often the world changes
// what it shows.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QObject>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "form_support.h"

namespace segregation {
namespace {

using test::FormTest;

// Counts the paints of a widget.
class TPaints : public QObject {
 public:
  explicit TPaints(QWidget& widget) : widget_(widget) { widget.installEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && event->type() == QEvent::Paint) {
      ++Count;
    }
    return false;
  }

 private:
  QWidget& widget_;
};

qint64 FrameMilliseconds() {
  const double rate = QGuiApplication::primaryScreen()->refreshRate();
  return std::max<qint64>(1, std::lround(1000.0 / (rate > 0 ? rate : 60.0)));
}

// The step label changes with every step, the drawing surface and the chart nearly as often; what
// the screen shows of them is brought up to date once per frame.
TEST_F(FormTest, RunningWindowIsComposedAtMostOncePerFrame) {
  ShowForm();
  QTest::qWait(100);
  TPaints label(*form->lbl_Steps);
  TPaints surface(*form->DrawImage);
  TPaints chart(*form->RChart1);
  const int stepsBefore = World().StepCount();
  QElapsedTimer clock;
  clock.start();
  Click(form->B_stop);  // the run goes on
  QTest::qWait(300);
  Click(form->B_stop);
  const qint64 elapsed = clock.elapsed();
  const int steps = World().StepCount() - stepsBefore;
  QTest::qWait(100);  // the last frame ends

  ASSERT_GT(steps, 0);
  // The frame a change opens, and the one that ends after the last change.
  const qint64 frames = elapsed / FrameMilliseconds() + 2;
  for (const auto& [name, paints] :
       {std::pair{"step label", label.Count}, std::pair{"drawing surface", surface.Count},
        std::pair{"chart", chart.Count}}) {
    EXPECT_GE(paints, 1) << name;
    EXPECT_LE(paints, std::min<qint64>(frames, steps + 1))
        << name << ": " << steps << " steps in " << elapsed << " ms";
  }
  EXPECT_EQ(form->lbl_Steps->text(), QString::number(World().StepCount()));
}

}  // namespace
}  // namespace segregation
