#pragma once

// The main window as a user meets it, for the tests of its menus, status bar, seeds, speeds and
// files: a fixture that shows it with its run paused before its first step, and the helpers its
// tests share.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFont>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "form_support.h"
#include "main_window.h"
#include "world.h"

namespace segregation::test {

// Answers the seed dialogs the window opens with `SeedText` (or cancels them, with CancelSeed),
// noting the text and the font each opened with, and its questions for a file to save to with
// `FilePath` (an empty one cancels); any other dialog but a message box is cancelled.
class TDialogAnswerer {
 public:
  TDialogAnswerer() {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Answer(); });
    poll_.start();
  }
  QString FilePath;
  QString SeedText;
  bool CancelSeed = false;
  int FileDialogs = 0;
  int SeedDialogs = 0;
  QString SeedOffered;  // the text the last seed dialog opened with
  QFont SeedFont;

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* seed = qobject_cast<QInputDialog*>(modal)) {
      ++SeedDialogs;
      SeedOffered = seed->textValue();
      SeedFont = seed->font();
      if (CancelSeed) {
        seed->reject();
        return;
      }
      seed->setTextValue(SeedText);
      seed->accept();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal);
               dialog != nullptr && qobject_cast<QMessageBox*>(modal) == nullptr) {
      dialog->reject();
    }
  }
  QTimer poll_;
};

// A step as the core records it, from the window's world.
inline TStepRecord RecordOf(const TWorld& world) {
  return {world.StepCount(), world.SatisfiedCount(), world.UnsatisfiedCount(), world.LikeShare(),
          world.MeanCenterDistance()};
}

inline ::testing::AssertionResult SameRecords(const std::vector<TStepRecord>& window,
                                       const std::vector<TStepRecord>& runner) {
  if (window.size() != runner.size()) {
    return ::testing::AssertionFailure()
           << window.size() << " steps in the window, " << runner.size() << " by the runner";
  }
  for (std::size_t i = 0; i < window.size(); ++i) {
    const TStepRecord& a = window[i];
    const TStepRecord& b = runner[i];
    if (a.Step != b.Step || a.Satisfied != b.Satisfied || a.Unsatisfied != b.Unsatisfied ||
        a.LikeShare != b.LikeShare || a.MeanCenterDistance != b.MeanCenterDistance) {
      return ::testing::AssertionFailure()
             << "step " << b.Step << ": window " << a.Satisfied << "/" << a.Unsatisfied << "/"
             << a.LikeShare << "/" << a.MeanCenterDistance << ", runner " << b.Satisfied << "/"
             << b.Unsatisfied << "/" << b.LikeShare << "/" << b.MeanCenterDistance;
    }
  }
  return ::testing::AssertionSuccess();
}

// The window shown and active, its run paused before its first step.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<TMainWindow>();
    window->AskSavePath = [this](const QString&, const QString&, const QString&) {
      ++dialogs.FileDialogs;
      return dialogs.FilePath;
    };
    form = window->Form;
    ASSERT_TRUE(form->Timer1->isActive());
    window->A_startStop->trigger();
    ASSERT_FALSE(form->Timer1->isActive());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(form->World().StepCount(), 0);
  }
  void TearDown() override {
    for (const TBoxSeen& box : boxes.Take()) {
      ADD_FAILURE() << "unexpected message box: " << box.Text.toStdString();
    }
  }

  // Steps through the Step action, each step's record as the world has it.
  std::vector<TStepRecord> StepThrough(int steps) {
    std::vector<TStepRecord> records;
    for (int i = 0; i < steps; ++i) {
      window->A_step->trigger();
      records.push_back(RecordOf(form->World()));
    }
    return records;
  }

  // Waits until the status bar has been brought up to date with the world.
  bool StatusShows(QLabel* label, const QString& text) {
    return QTest::qWaitFor([&] { return label->text() == text; }, 5000);
  }

  TBoxAnswerer boxes;
  TDialogAnswerer dialogs;
  std::unique_ptr<TMainWindow> window;
  TForm1* form = nullptr;
  QTemporaryDir folder;
};

// The lines of a text file.
inline std::vector<std::string> LinesOf(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
  std::vector<std::string> lines;
  QTextStream in(&file);
  while (!in.atEnd()) {
    lines.push_back(in.readLine().toStdString());
  }
  return lines;
}

// The whole of a text file.
inline QString TextOfFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

}  // namespace segregation::test
