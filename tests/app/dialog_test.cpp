// The window's menus and dialogs: all in the form's font, the error box showing what was typed as
// it was typed, and every dialog's Cancel leaving the run as it was.
#include "main_window_support.h"

#include <QAction>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>
#include <QToolTip>
#include <vector>

#include "experiment.h"

namespace segregation {
namespace {

using test::MainWindowTest;
using test::SameRecords;

::testing::AssertionResult FormsFont(const QFont& font, const QFont& form, const char* what) {
  if (font.family() == form.family() && font.pixelSize() == form.pixelSize()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << what << ": " << font.family().toStdString() << " "
                                       << font.pixelSize() << " px, the form's "
                                       << form.family().toStdString() << " " << form.pixelSize()
                                       << " px";
}

TEST_F(MainWindowTest, MenusAndDialogsUseTheFormsFont) {
  const QFont font = form->font();
  ASSERT_EQ(font.pixelSize(), TForm1::FontPixels);
  EXPECT_TRUE(FormsFont(window->menuBar()->font(), font, "menu bar"));
  EXPECT_TRUE(FormsFont(QToolTip::font(), font, "tooltips"));
  const QList<QMenu*> menus = window->menuBar()->findChildren<QMenu*>();
  ASSERT_GE(menus.size(), 5);  // File, Run and its Speed, View, Help
  for (const QMenu* menu : menus) {
    EXPECT_TRUE(FormsFont(menu->font(), font, menu->title().toStdString().c_str()));
  }

  dialogs.CancelSeed = true;
  window->A_setupWithSeed->trigger();
  ASSERT_EQ(dialogs.SeedDialogs, 1);
  EXPECT_TRUE(FormsFont(dialogs.SeedFont, font, "seed dialog"));

  window->A_about->trigger();
  window->A_howItWorks->trigger();
  form->Edit_anzAg->setText("abc");
  window->A_newSetup->trigger();
  const std::vector<test::TBoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 3u);
  // About names the program, its version and its licence.
  EXPECT_EQ(seen[0].Title, "About Segregation by Move");
  EXPECT_TRUE(seen[0].Text.contains(QStringLiteral("version ") + TMainWindow::Version));
  EXPECT_TRUE(seen[0].Text.contains("MIT licence"));
  for (const test::TBoxSeen& box : seen) {
    EXPECT_TRUE(FormsFont(box.Font, font, box.Title.toStdString().c_str()));
  }

  // The save dialog: see SaveDialog.OpensInTheFolderLastSavedToAndAddsTheExtension.
}

// The error box shows a typed text as it was typed: a count such as <i>5 is not markup.
TEST_F(MainWindowTest, ErrorBoxShowsTheTypedTextAsItWasTyped) {
  for (const char* typed : {"<i>5", "<b>bold</b>", "&amp;"}) {
    form->Edit_anzAg->setText(typed);
    window->A_newSetup->trigger();
    const std::vector<test::TBoxSeen> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Text, QString("'") + typed + "' is not a valid integer value.");
    EXPECT_EQ(seen[0].Format, Qt::PlainText) << typed;
  }
}

// Cancel in a dialog changes nothing: no seed is taken, no file is written, no box is shown, and
// the run goes on as it would have.
TEST_F(MainWindowTest, CancelInADialogLeavesTheRunAsItWas) {
  const std::vector<TStepRecord> before = StepThrough(3);
  const std::uint64_t seed = form->World().RunSeed();
  dialogs.CancelSeed = true;
  window->A_setupWithSeed->trigger();
  EXPECT_EQ(dialogs.SeedDialogs, 1);
  dialogs.FilePath.clear();  // the save dialogs are cancelled
  for (QAction* save : {window->A_savePicture, window->A_saveChart, window->A_exportData}) {
    save->trigger();
  }
  EXPECT_EQ(dialogs.FileDialogs, 3);
  EXPECT_TRUE(QDir(folder.path()).isEmpty());
  EXPECT_EQ(form->World().RunSeed(), seed);
  EXPECT_EQ(form->World().StepCount(), 3);
  EXPECT_FALSE(form->Running());
  // The run goes on as the same run made afresh does.
  TRunSettings settings = form->RunSettings();
  settings.Seed = seed;
  std::vector<TStepRecord> again;
  MakeRun(settings, 8, [&again](const TStepRecord& step) { again.push_back(step); });
  std::vector<TStepRecord> seen = before;
  for (const TStepRecord& step : StepThrough(5)) {
    seen.push_back(step);
  }
  EXPECT_TRUE(SameRecords(seen, again));
}

// Help > How the Model Works says what the chart's lines really show, beside its caption, which
// stays the form's German text; and what the grid's colours are.
TEST_F(MainWindowTest, HelpSaysWhatTheChartsLinesShow) {
  QTest::keySequence(form->Edit_anzAg, QKeySequence("F1"));
  const std::vector<test::TBoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, "How the Model Works");
  QTextDocument rendered;
  rendered.setHtml(seen[0].Text);
  const QString help = rendered.toPlainText().simplified();
  EXPECT_EQ(form->RChart1->Caption(), QString::fromUtf8(TForm1::ChartCaption));
  for (const char* said :
       {"rot : Durchschnittswert || gr\u00fcn : \u00c4nderungsrate",
        "red: the number of satisfied agents", "green: the number of unsatisfied agents",
        "blue (View > Show Similar Share in Chart): the share of like neighbours, in %, against "
        "the scale on the right",
        "step 1 to step 499", "past step 499", "black and white discs", "red centre cells",
        "stopped by itself", "paused"}) {
    EXPECT_TRUE(help.contains(QString::fromUtf8(said))) << said;
  }
}

}  // namespace
}  // namespace segregation
