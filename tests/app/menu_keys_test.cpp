// The window's menus and their keys: every action reached by its shortcut from every control,
// and listed with its keys in the README and the manual page.
#include "main_window_support.h"

#include "experiment_window.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace segregation {
namespace {

using test::MainWindowTest;
using test::TextOfFile;

TEST_F(MainWindowTest, EveryShortcutReachesItsActionFromEveryControl) {
  struct TShortcut {
    QAction* Action;
    QKeySequence Keys;
  };
  const std::vector<TShortcut> shortcuts{
      {window->A_savePicture, QKeySequence("Ctrl+S")},
      {window->A_saveChart, QKeySequence("Ctrl+Shift+S")},
      {window->A_exportData, QKeySequence("Ctrl+E")},
      {window->A_startStop, QKeySequence("Ctrl+R")},
      {window->A_step, QKeySequence("Ctrl+T")},
      {window->A_newSetup, QKeySequence("Ctrl+N")},
      {window->A_repeatRun, QKeySequence("Ctrl+Shift+N")},
      {window->A_setupWithSeed, QKeySequence("Ctrl+D")},
      {window->A_copyLink, QKeySequence("Ctrl+K")},
      {window->A_experiment, QKeySequence("Ctrl+Shift+E")},
      {window->A_speeds[0], QKeySequence("Ctrl+1")},
      {window->A_speeds[1], QKeySequence("Ctrl+2")},
      {window->A_speeds[2], QKeySequence("Ctrl+3")},
      {window->A_speeds[3], QKeySequence("Ctrl+4")},
      {window->A_speeds[4], QKeySequence("Ctrl+5")},
      {window->A_showLikeShare, QKeySequence("Ctrl+L")},
      {window->A_howItWorks, QKeySequence("F1")},
      {window->A_about, QKeySequence("Shift+F1")},
      {window->A_quit, QKeySequence("Ctrl+Q")},
  };
  // Every action of every menu is listed, each with a shortcut of its own.
  QSet<QAction*> listed;
  for (const TShortcut& shortcut : shortcuts) {
    EXPECT_EQ(shortcut.Action->shortcut(), shortcut.Keys) << shortcut.Action->text().toStdString();
    listed.insert(shortcut.Action);
  }
  const QList<QMenu*> menus = window->menuBar()->findChildren<QMenu*>();
  for (QMenu* menu : menus) {
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator() && action->menu() == nullptr) {
        EXPECT_TRUE(listed.contains(action)) << action->text().toStdString();
      }
    }
  }
  // Every control that can take the focus by a click or the Tab key; among them these five.
  std::vector<QWidget*> controls;
  for (QWidget* control : form->findChildren<QWidget*>()) {
    if ((control->focusPolicy() & Qt::TabFocus) != 0 && control->isVisibleTo(window.get())) {
      controls.push_back(control);
    }
  }
  for (QWidget* control : std::vector<QWidget*>{form->Edit_anzAg, form->B_setup, form->B_stop,
                                                form->CB_mCent, form->TrB_thresh}) {
    EXPECT_NE(std::find(controls.begin(), controls.end(), control), controls.end())
        << control->metaObject()->className();
  }
  int saves = 0;
  for (QWidget* control : controls) {
    for (const TShortcut& shortcut : shortcuts) {
      if (shortcut.Action == window->A_quit) {
        continue;
      }
      window->activateWindow();  // again, after a dialog the last shortcut opened
      ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
      control->setFocus();
      dialogs.FilePath = folder.filePath(QString::number(++saves));  // a new file each time
      if (shortcut.Action == window->A_step && form->Timer1->isActive()) {
        window->A_startStop->trigger();  // Step is for a paused run
      }
      QSignalSpy triggered(shortcut.Action, &QAction::triggered);
      QTest::keySequence(control, shortcut.Keys);
      EXPECT_EQ(triggered.count(), 1)
          << shortcut.Keys.toString().toStdString() << " on " << control->metaObject()->className();
      if (QApplication::activeModalWidget() != nullptr) {
        ASSERT_TRUE(
            QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
      }
      if (window->Experiment != nullptr && window->Experiment->isVisible()) {
        window->Experiment->close();  // its own window, which took the keys from the main one
      }
    }
  }
  // The keys typed nothing into the count field and moved nothing.
  EXPECT_EQ(form->Edit_anzAg->text(), "800");
  EXPECT_EQ(form->TrB_thresh->value(), 3);
  boxes.Take();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QSignalSpy quit(window->A_quit, &QAction::triggered);
  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+Q"));
  EXPECT_EQ(quit.count(), 1);
  EXPECT_FALSE(window->isVisible());
}

// --- What the README and the manual page say ----------------------------------------------------

// Picture...") and its keys; the speeds as one entry ("Run > Speed", "Ctrl+1 to Ctrl+5").
struct TListedAction {
  QString Path;
  QString Keys;
};

std::vector<TListedAction> ListedActions(TMainWindow& window) {
  const auto plain = [](const QAction* action) { return QString(action->text()).remove('&'); };
  const auto keys = [](const QAction* action) {
    return action->shortcut().toString(QKeySequence::PortableText);
  };
  std::vector<TListedAction> listed;
  for (const QAction* menu : window.menuBar()->actions()) {
    for (const QAction* action : menu->menu()->actions()) {
      if (action->isSeparator()) {
        continue;
      }
      const QString path = plain(menu) + " > " + plain(action);
      if (const QMenu* submenu = action->menu()) {
        const QList<QAction*> choices = submenu->actions();
        listed.push_back({path, keys(choices.front()) + " to " + keys(choices.back())});
      } else {
        listed.push_back({path, keys(action)});
      }
    }
  }
  return listed;
}

// The README's table of keys and the window's manual page name every action of the menus with
// its keys, and no other.
TEST_F(MainWindowTest, ReadmeAndManualPageListEveryActionWithItsKeys) {
  const std::vector<TListedAction> listed = ListedActions(*window);
  ASSERT_GE(listed.size(), 13u);
  const QStringList readme =
      TextOfFile(SEGREGATION_SOURCE_DIR "/README.md").split('\n');
  const QString page = TextOfFile(SEGREGATION_SOURCE_DIR "/data/segregation.1.scd");

  // The table's rows: "| Menu > Action... | Keys |".
  const auto header = std::find(readme.begin(), readme.end(), "| Action | Keys |");
  ASSERT_NE(header, readme.end());
  QStringList rows;
  for (auto line = header + 2; line != readme.end() && line->startsWith("| "); ++line) {
    rows.push_back(*line);
  }
  EXPECT_EQ(rows.size(), static_cast<qsizetype>(listed.size())) << rows.join('\n').toStdString();
  const QRegularExpression pageEntry(R"(^\*[A-Z][a-z]+ > [^*]+\* \()",
                                     QRegularExpression::MultilineOption);
  std::size_t pageEntries = 0;
  for (QRegularExpressionMatchIterator entry = pageEntry.globalMatch(page); entry.hasNext();
       entry.next()) {
    ++pageEntries;
  }
  EXPECT_EQ(pageEntries, listed.size());
  for (const TListedAction& action : listed) {
    const bool inTable = std::any_of(rows.begin(), rows.end(), [&action](const QString& row) {
      const QStringList cells = row.split(" | ");
      return cells.size() == 2 &&
             (cells[0] == "| " + action.Path || cells[0].startsWith("| " + action.Path + " > ")) &&
             cells[1].startsWith(action.Keys + " ") && !cells[1].contains('+' + action.Keys);
    });
    EXPECT_TRUE(inTable) << "README: " << action.Path.toStdString() << ", "
                         << action.Keys.toStdString();
    EXPECT_TRUE(page.contains("*" + action.Path + "* (" + action.Keys + ")"))
        << "manual page: " << action.Path.toStdString() << ", " << action.Keys.toStdString();
  }
}

}  // namespace
}  // namespace segregation
