#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QImage>
#include <QLabel>

#include "CellForm.h"
#include "rchart.h"
#include "world.h"

namespace segregation::test {

// What a test saw of a modal message box.
struct TBoxSeen {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  int Buttons = 0;
  bool HasOk = false;
  Qt::TextFormat Format = Qt::AutoText;
  QFont Font;
};

// Answers every modal message box the application opens while it lives: records it, runs
// `WhileOpen` inside the box's own event loop, then clicks the box's OK button.
class TBoxAnswerer {
 public:
  TBoxAnswerer() {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Answer(); });
    poll_.start();
  }

  // The boxes answered so far; the record starts afresh.
  std::vector<TBoxSeen> Take() { return std::exchange(boxes_, {}); }

  std::function<void()> WhileOpen;

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || answering_) {
      return;
    }
    answering_ = true;
    TBoxSeen seen;
    seen.Title = box->windowTitle();
    seen.Text = box->text();
    seen.Icon = box->icon();
    seen.Buttons = static_cast<int>(box->buttons().size());
    seen.Format = box->textFormat();
    seen.Font = box->font();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    seen.HasOk = ok != nullptr;
    boxes_.push_back(seen);
    if (WhileOpen) {
      WhileOpen();
    }
    if (ok != nullptr) {
      QTest::mouseClick(ok, Qt::LeftButton);
    } else {
      box->reject();
    }
    answering_ = false;
  }

  QTimer poll_;
  bool answering_ = false;
  std::vector<TBoxSeen> boxes_;
};

// Counts the paints of a widget and, for a chart, how many elements it held at the last one.
class TPaintWatch : public QObject {
 public:
  explicit TPaintWatch(QWidget& widget) : widget_(widget), chart_(dynamic_cast<TRChart*>(&widget)) {
    widget.installEventFilter(this);
  }
  int Paints = 0;
  std::size_t ElementsAtLastPaint = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && event->type() == QEvent::Paint) {
      ++Paints;
      if (chart_ != nullptr) {
        ElementsAtLastPaint = chart_->Elements().size();
      }
    }
    return false;
  }

 private:
  QWidget& widget_;
  const TRChart* chart_;  // null for other widgets
};

// Everything a refused "new Setup" must leave alone.
struct TRunState {
  std::vector<TAgent> Agents;
  std::vector<TCell> Cells;
  int StepCount = 0;
  QString StepLabel;
  double VerticalHigh = 0;
  std::vector<TChartElement> Chart;
  bool TimerOn = false;
  QImage Surface;

  static TRunState Of(TForm1& form) {
    TRunState state;
    state.Agents = form.World().Agents();
    for (int row = 0; row < form.World().GridRows(); ++row) {
      for (int column = 0; column < form.World().GridColumns(); ++column) {
        state.Cells.push_back(form.World().Cell(column, row));
      }
    }
    state.StepCount = form.World().StepCount();
    state.StepLabel = form.lbl_Steps->text();
    state.VerticalHigh = form.RChart1->ScaleHigh(TScalePair::Primary, TAxis::Vertical);
    state.Chart = form.RChart1->Elements();
    state.TimerOn = form.Timer1->isActive();
    state.Surface = form.Surface().Image().copy();
    return state;
  }
};

inline void ExpectSameRun(const TRunState& before, const TRunState& after) {
  ASSERT_EQ(after.Agents.size(), before.Agents.size());
  for (std::size_t i = 0; i < before.Agents.size(); ++i) {
    const TAgent& a = before.Agents[i];
    const TAgent& b = after.Agents[i];
    ASSERT_TRUE(a.Column == b.Column && a.Row == b.Row && a.Kind == b.Kind &&
                a.Satisfied == b.Satisfied)
        << "agent " << i;
  }
  for (std::size_t i = 0; i < before.Cells.size(); ++i) {
    const TCell& a = before.Cells[i];
    const TCell& b = after.Cells[i];
    ASSERT_TRUE(a.Occupied == b.Occupied && a.AgentIndex == b.AgentIndex && a.State == b.State &&
                a.IsCenter == b.IsCenter && a.CenterDistance == b.CenterDistance)
        << "cell " << i;
  }
  EXPECT_EQ(after.StepCount, before.StepCount);
  EXPECT_EQ(after.StepLabel, before.StepLabel);
  EXPECT_EQ(after.VerticalHigh, before.VerticalHigh);
  EXPECT_EQ(after.Chart, before.Chart);
  EXPECT_EQ(after.TimerOn, before.TimerOn);
  EXPECT_TRUE(after.Surface == before.Surface);
}

inline void ExpectErrorBox(const std::vector<TBoxSeen>& boxes, const QString& text) {
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, text);
  EXPECT_EQ(boxes[0].Title, "Segregation by Move");
  EXPECT_EQ(boxes[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(boxes[0].Buttons, 1);
  EXPECT_TRUE(boxes[0].HasOk);
}

// The window as a user meets it, paused before its first step so that a test decides when steps
// run.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeForm(); }
  void TearDown() override {
    for (const TBoxSeen& box : boxes.Take()) {
      ADD_FAILURE() << "unexpected message box: " << box.Text.toStdString();
    }
  }

  void MakeForm() {
    form = std::make_unique<TForm1>();
    ASSERT_TRUE(form->Timer1->isActive());
    if (pausedAtStart) {
      Click(form->B_stop);
      ASSERT_FALSE(form->Timer1->isActive());
    }
  }

  void ShowForm() {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  // Replaces the agent count by typing.
  void TypeAgentCount(const QString& text) {
    QTest::keyClick(form->Edit_anzAg, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->Edit_anzAg, Qt::Key_Delete);
    for (const QChar c : text) {
      if (c.unicode() < 128) {
        QTest::keyClick(form->Edit_anzAg, static_cast<char>(c.unicode()));
      } else {  // beyond ASCII a key is known by the text it types
        QTest::sendKeyEvent(QTest::Click, form->Edit_anzAg, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
      }
    }
    ASSERT_EQ(form->Edit_anzAg->text(), text);
  }

  // A new run with `count` agents, paused before its first step.
  void NewPausedRun(const QString& count) {
    TypeAgentCount(count);
    Click(form->B_setup);
    ASSERT_TRUE(form->Timer1->isActive());
    Click(form->B_stop);
    ASSERT_FALSE(form->Timer1->isActive());
  }

  void Steps(int count) {
    for (int i = 0; i < count; ++i) {
      form->Timer1Timer();
    }
  }

  TWorld& World() { return form->World(); }

  bool pausedAtStart = true;
  TBoxAnswerer boxes;  // before the form, so that it outlives it
  std::unique_ptr<TForm1> form;
};

}  // namespace segregation::test
