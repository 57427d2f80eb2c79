// Files the window saves: the run's steps exported with its settings and seed, the pictures of
// the surface and the chart, and the save dialog.
#include "main_window_support.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QSlider>
#include <utility>

#include "number_text.h"
#include "run_data.h"

namespace segregation {
namespace {

using test::LinesOf;
using test::MainWindowTest;

// --- File ----------------------------------------------------------------------------------------

TEST_F(MainWindowTest, ExportWritesEveryStepWithTheSettingsAndSeed) {
  QTest::keyClick(form->TrB_thresh, Qt::Key_Right);
  const std::vector<TStepRecord> steps = StepThrough(12);
  dialogs.FilePath = folder.filePath("run.csv");
  QTest::keySequence(form->B_stop, QKeySequence("Ctrl+E"));
  EXPECT_EQ(dialogs.FileDialogs, 1);
  const std::vector<std::string> lines = LinesOf(dialogs.FilePath);
  ASSERT_EQ(lines.size(), 9u + 12u);
  EXPECT_EQ(lines[0], "# segregation " + std::string(TMainWindow::Version) + " records 3");
  EXPECT_EQ(lines[1], "# agents: 800");
  EXPECT_EQ(lines[2], "# centres: ten");
  EXPECT_EQ(lines[3], "# threshold_eighths: 3");  // as the run was set up
  EXPECT_EQ(lines[4], "# threshold_percent: 37.5");
  EXPECT_EQ(lines[5], "# seed: " + std::to_string(form->World().RunSeed()));
  EXPECT_EQ(lines[6], "# mean_centre_distance_unit: cells");
  EXPECT_EQ(lines[7], "# threshold_eighths from step 1: 4");
  EXPECT_EQ(lines[8], "step,satisfied,unsatisfied,like_share,mean_centre_distance");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TStepRecord& step = steps[i];
    EXPECT_EQ(lines[9 + i], std::to_string(i + 1) + "," + std::to_string(step.Satisfied) + "," +
                                std::to_string(step.Unsatisfied) + "," +
                                FloatToStr(step.LikeShare, ".") + "," +
                                FloatToStr(step.MeanCenterDistance, "."))
        << "step " << i + 1;
  }
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"run.csv"});
}

// The export names the settings its run was set up with, whatever the controls show by the time
// it is written, and every move of the threshold during the run.
TEST_F(MainWindowTest, ExportNamesTheSettingsOfItsRunNotOfTheControls) {
  StepThrough(5);
  QTest::keyClick(form->TrB_thresh, Qt::Key_Right);  // 4/8 from step 6 on
  form->Edit_anzAg->setText("300");                  // typed, not set up
  form->CB_mCent->setChecked(false);
  const std::vector<TStepRecord> steps = StepThrough(3);
  QTest::keyClick(form->TrB_thresh, Qt::Key_End);  // after the last step: not in the file
  dialogs.FilePath = folder.filePath("run.csv");
  window->A_exportData->trigger();
  const std::vector<std::string> lines = LinesOf(dialogs.FilePath);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[1], "# agents: 800");
  EXPECT_EQ(lines[2], "# centres: ten");
  EXPECT_EQ(lines[3], "# threshold_eighths: 3");
  EXPECT_EQ(lines[4], "# threshold_percent: 37.5");
  EXPECT_EQ(lines[5], "# seed: " + std::to_string(form->World().RunSeed()));
  EXPECT_EQ(lines[6], "# mean_centre_distance_unit: cells");
  EXPECT_EQ(lines[7], "# threshold_eighths from step 6: 4");
  EXPECT_EQ(lines[8], "step,satisfied,unsatisfied,like_share,mean_centre_distance");
  EXPECT_EQ(lines.size(), 9u + 8u);
}

// A fault met when saving: how it is set up in a scratch file system that holds the folder
// "out" with a file "older" in it, the path saved to, and the end of the reason the error box

TEST_F(MainWindowTest, SavedPicturesHoldTheSurfacesAndTheChartsPixels) {
  StepThrough(15);
  dialogs.FilePath = folder.filePath("world.png");
  QTest::keySequence(form->Edit_anzAg, QKeySequence("Ctrl+S"));
  QImage saved(dialogs.FilePath, "PNG");
  const QImage surface = form->Surface().Image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(saved.size(), QSize(404, 404));
  EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) == surface);

  dialogs.FilePath = folder.filePath("chart.png");
  window->A_saveChart->trigger();
  saved = QImage(dialogs.FilePath, "PNG");
  EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) ==
              form->RChart1->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST(SaveDialog, SuggestsTheNameAndKnowsFilesByTheirNamesAlone) {
  QTemporaryDir folder;
  const QString unnamed = folder.filePath("notes");  // a PDF by its contents, by its name nothing
  for (const auto& [name, contents] :
       {std::pair{unnamed, QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")},
        std::pair{folder.filePath("picture.png"), QByteArray()}}) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
  }
  const QMimeDatabase types;
  ASSERT_NE(types.mimeTypeForFile(unnamed).name(), types.mimeTypeForFile(unnamed,
                                                   QMimeDatabase::MatchExtension).name());

  TMainWindow window;
  window.Form->Timer1->stop();
  QString unnamedType;
  QString pictureType;
  bool asked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || asked) {
      return;
    }
    asked = true;
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->windowTitle(), "Export Data");
    EXPECT_EQ(QDir(dialog->directory()), QDir(folder.path()));
    ASSERT_NE(dialog->iconProvider(), nullptr);
    unnamedType = dialog->iconProvider()->type(QFileInfo(unnamed));
    pictureType = dialog->iconProvider()->type(QFileInfo(folder.filePath("picture.png")));
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does for a new name
  });
  poll.start(5);
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  const QString chosen =
      window.AskSavePath("Export Data", "run.csv", "Comma-separated values (*.csv)");
  QDir::setCurrent(previous);
  EXPECT_TRUE(asked);
  EXPECT_EQ(chosen, folder.filePath("run.csv"));
  EXPECT_EQ(unnamedType.toStdString(),
            types.mimeTypeForFile(unnamed, QMimeDatabase::MatchExtension).comment().toStdString());
  EXPECT_NE(unnamedType.toStdString(), types.mimeTypeForFile(unnamed).comment().toStdString());
  EXPECT_EQ(pictureType.toStdString(), types.mimeTypeForName("image/png").comment().toStdString());
}

// A folder removed while its file is being written: the file is not written, and the error says
// why. Made again meanwhile, the folder gets the file whole (the file is put in place by its

// The save dialog opens in the folder a file was last saved to (at first the current folder), and
// a name typed without an extension gets the extension of what is saved.
TEST(SaveDialog, OpensInTheFolderLastSavedToAndAddsTheExtension) {
  QTemporaryDir current;
  QTemporaryDir other;
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(current.path()));
  TMainWindow window;
  window.Form->B_stopClick();
  window.Form->Timer1Timer();
  QString typed;
  QStringList openedIn;
  std::vector<QFont> fonts;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->property("answered").toBool()) {
      return;
    }
    dialog->setProperty("answered", true);
    openedIn.push_back(QDir(dialog->directory()).canonicalPath());
    fonts.push_back(dialog->font());
    dialog->selectFile(typed);
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
  });
  poll.start(5);
  struct TSave {
    QAction* Action;
    QString Typed;
    QString Saved;  // in `other`
  };
  for (const TSave& save : {TSave{window.A_exportData, other.filePath("run"), "run.csv"},
                            TSave{window.A_savePicture, "world", "world.png"},
                            TSave{window.A_saveChart, "chart.v2", "chart.v2"},
                            TSave{window.A_exportData, "notes.txt", "notes.txt"}}) {
    typed = save.Typed;
    save.Action->trigger();
    EXPECT_TRUE(QFileInfo(other.filePath(save.Saved)).isFile()) << save.Saved.toStdString();
  }
  QDir::setCurrent(previous);
  EXPECT_EQ(openedIn, (QStringList{QDir(current.path()).canonicalPath(),
                                   QDir(other.path()).canonicalPath(),
                                   QDir(other.path()).canonicalPath(),
                                   QDir(other.path()).canonicalPath()}));
  EXPECT_TRUE(QImage(other.filePath("world.png"), "PNG").size() == QSize(404, 404));
  for (const QFont& font : fonts) {  // the form's, as every dialog of the window
    EXPECT_EQ(font.family(), window.Form->font().family());
    EXPECT_EQ(font.pixelSize(), TForm1::FontPixels);
  }
  EXPECT_EQ(QDir(current.path()).entryList(QDir::Files), QStringList());
}

// The window keeps the first million steps of a run, with the core's run log, and the export of a
// longer run says where it was cut; here the cap is six steps, reached cheaply.
TEST(KeptSteps, AnExportPastTheCapHoldsTheStepsKeptAndSaysWhereItWasCut) {
  EXPECT_EQ(TMainWindow().Form->RunLog().Cap(), 1'000'000u);
  QTemporaryDir folder;
  TMainWindow window(nullptr, 6);
  QString path;
  window.AskSavePath = [&path](const QString&, const QString&, const QString&) { return path; };
  window.Form->TrB_thresh->setValue(8);  // a run that never stops by itself
  window.A_newSetup->trigger();
  window.A_startStop->trigger();
  const auto exported = [&](const QString& name) {
    path = folder.filePath(name);
    window.A_exportData->trigger();
    std::vector<std::string> steps;
    std::vector<std::string> cut;
    for (const std::string& line : LinesOf(path)) {
      if (line.rfind("# cut after step ", 0) == 0) {
        cut.push_back(line);
      } else if (!line.empty() && line[0] != '#' && line.rfind("step,", 0) != 0) {
        steps.push_back(line.substr(0, line.find(',')));
      }
    }
    return std::pair{steps, cut};
  };
  const std::vector<std::string> six{"1", "2", "3", "4", "5", "6"};
  for (int step = 0; step < 6; ++step) {
    window.A_step->trigger();
  }
  EXPECT_EQ(exported("at-cap.csv"), std::pair(six, std::vector<std::string>{}));
  window.A_step->trigger();
  window.A_step->trigger();
  EXPECT_EQ(window.Form->lbl_Steps->text(), "8");  // the run goes on
  EXPECT_EQ(exported("past-cap.csv"),
            std::pair(six, std::vector<std::string>{
                               "# cut after step 6: the run went on, its later steps are not kept"}));
  // A new run keeps its steps afresh.
  window.A_newSetup->trigger();
  window.A_startStop->trigger();
  window.A_step->trigger();
  EXPECT_EQ(exported("new.csv"),
            std::pair(std::vector<std::string>{"1"}, std::vector<std::string>{}));
}

}  // namespace
}  // namespace segregation
