// Saves that fail: every fault reported, no file left behind, an older file kept as it was.
#include "main_window_support.h"

#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <tuple>

#include "run_data.h"
#include "file_calls.h"
#include "scratch_mount.h"

namespace segregation {
namespace {

using test::MainWindowTest;

struct TSaveFault {
  const char* Name;
  // Sets the fault up; returns the path to save to, or nothing when it cannot be set up.
  std::function<QString(test::TScratchMount&)> Make;
  const char* Reason;

  friend void PrintTo(const TSaveFault& fault, std::ostream* out) { *out << fault.Name; }
};

const TSaveFault SaveFaults[] = {
    {"FullDisk",
     [](test::TScratchMount& scratch) {
       return scratch.FillUp("filler") ? scratch.FilePath("out/older") : QString();
     },
     "No space left on device"},
    {"DeviceLikeDevFull",
     [](test::TScratchMount& scratch) {
       return scratch.MakeDevice("out/full", 1, 7) ? scratch.FilePath("out/full") : QString();
     },
     "it is a device"},
    {"AFolder", [](test::TScratchMount& scratch) { return scratch.FilePath("out"); },
     "it is a folder"},
    {"FolderRemovedAfterChoosing",
     [](test::TScratchMount& scratch) {
       return QDir(scratch.FilePath("out")).removeRecursively() ? scratch.FilePath("out/older")
                                                               : QString();
     },
     "No such file or directory"},
    {"ReadOnlyFileSystem",
     [](test::TScratchMount& scratch) {
       return scratch.MakeReadOnly() ? scratch.FilePath("out/older") : QString();
     },
     "Read-only file system"},
    {"ReadOnlyFileSystemNewFile",
     [](test::TScratchMount& scratch) {
       return scratch.MakeReadOnly() ? scratch.FilePath("out/new") : QString();
     },
     "Read-only file system"},
    {"ImmutableFolder",
     [](test::TScratchMount& scratch) {
       return scratch.MakeImmutable("out") ? scratch.FilePath("out/older") : QString();
     },
     "Operation not permitted"},
    {"FolderInProc",
     [](test::TScratchMount&) { return QStringLiteral("/proc/segregation-by-move-test"); },
     "No such file or directory"},
};

// The three ways the window saves a file.
struct TSaveAction {
  const char* Name;
  QAction* TMainWindow::*Action;

  friend void PrintTo(const TSaveAction& action, std::ostream* out) { *out << action.Name; }
};

class SaveFault : public MainWindowTest,
                  public ::testing::WithParamInterface<std::tuple<TSaveAction, TSaveFault>> {};

// However a save fails, the user is told why in an error box, no file is left behind (not the
// file, not a temporary one beside it) and a file of that name from before keeps its contents.
// The faults hold for root, as the tests run: root ignores the modes of files, not a full disk,
// a read-only file system or an immutable folder.
TEST_P(SaveFault, IsReportedAndLeavesNoFileAndTheOlderFileAsItWas) {
  const auto& [action, fault] = GetParam();
  StepThrough(3);
  test::TScratchMount scratch(64);
  if (!scratch.Ready()) {
    GTEST_SKIP() << "needs root for a scratch file system: " << scratch.Problem();
  }
  const QByteArray older = "contents of an older file\n";
  ASSERT_TRUE(QDir().mkpath(scratch.FilePath("out")));
  {
    QFile file(scratch.FilePath("out/older"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
  }
  const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot;
  dialogs.FilePath = fault.Make(scratch);
  ASSERT_FALSE(dialogs.FilePath.isEmpty()) << "could not set up " << fault.Name;
  const QStringList before = QDir(scratch.FilePath("out")).entryList(everything);

  (window.get()->*action.Action)->trigger();

  const std::vector<test::TBoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Icon, QMessageBox::Critical);
  EXPECT_TRUE(seen[0].Text.startsWith("'" + dialogs.FilePath + "' could not be written: "))
      << seen[0].Text.toStdString();
  EXPECT_TRUE(seen[0].Text.endsWith(QString(fault.Reason) + ".")) << seen[0].Text.toStdString();
  EXPECT_EQ(QDir(scratch.FilePath("out")).entryList(everything), before);
  const QFileInfo saved(dialogs.FilePath);
  if (saved.fileName() == "older" && QFile::exists(saved.filePath())) {
    QFile file(saved.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), older);
  }
  if (saved.fileName() == "full") {
    struct stat status {};
    ASSERT_EQ(stat(dialogs.FilePath.toStdString().c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device was replaced";
  }
  EXPECT_TRUE(QDir("/proc").entryList({"segregation-by-move-test*"}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ActionsAndFaults, SaveFault,
    ::testing::Combine(
        ::testing::Values(TSaveAction{"ExportData", &TMainWindow::A_exportData},
                          TSaveAction{"SavePicture", &TMainWindow::A_savePicture},
                          TSaveAction{"SaveChart", &TMainWindow::A_saveChart}),
        ::testing::ValuesIn(SaveFaults)),
    [](const auto& tested) {
      return std::string(std::get<0>(tested.param).Name) + "_" + std::get<1>(tested.param).Name;
    });

// What a save writes on a disk with room for only part of it: the first bytes fit, the write
// that reaches past them is short, and the next one finds the disk full. The save is refused
// with the reason the system gives, the older file keeps its contents and a new name gets no
// file. The chart at a screen scale of 2 (QT_SCALE_FACTOR=2, as ctest runs it once more) has four
// times the pixels. (The surface's picture, some 4 KB, fits in the one page of room a tmpfs can
// leave; the full disk of SaveFault refuses it.)
class SaveOnADiskWithRoomForPart : public MainWindowTest,
                                   public ::testing::WithParamInterface<TSaveAction> {};

TEST_P(SaveOnADiskWithRoomForPart, IsRefusedAsAFullDiskKeepingTheOlderFile) {
  constexpr qint64 Room = 4096;
  StepThrough(350);
  // The file as it is written where there is room, to know that it does not fit.
  dialogs.FilePath = folder.filePath("whole");
  (window.get()->*GetParam().Action)->trigger();
  ASSERT_TRUE(boxes.Take().empty());
  const qint64 size = QFileInfo(dialogs.FilePath).size();
  ASSERT_GT(size, Room) << "the file fits in the room left; scale " << window->devicePixelRatio();
  std::cout << GetParam().Name << " writes " << size << " bytes at screen scale "
            << window->devicePixelRatio() << "\n";

  for (const QString& name : {QStringLiteral("older"), QStringLiteral("new")}) {
    test::TScratchMount scratch(16);
    if (!scratch.Ready()) {
      GTEST_SKIP() << "needs root for a scratch file system: " << scratch.Problem();
    }
    const QByteArray older = "contents of an older file\n";
    {
      QFile file(scratch.FilePath("older"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
    }
    ASSERT_TRUE(scratch.LeaveRoom("filler", Room));
    dialogs.FilePath = scratch.FilePath(name);
    (window.get()->*GetParam().Action)->trigger();
    ExpectErrorBox(boxes.Take(),
                   "'" + dialogs.FilePath + "' could not be written: No space left on device.");
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot;
    EXPECT_EQ(QDir(scratch.FilePath("")).entryList(everything),
              (QStringList{"filler", "older"}))
        << name.toStdString();
    QFile file(scratch.FilePath("older"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), older);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, SaveOnADiskWithRoomForPart,
    ::testing::Values(TSaveAction{"ExportData", &TMainWindow::A_exportData},
                      TSaveAction{"SaveChart", &TMainWindow::A_saveChart}),
    [](const auto& tested) { return std::string(tested.param.Name); });

// The window's saves are stored (fsync) before they take their name, and one that cannot be
// stored is refused as a failed write is: the writer's system calls replaced for the test.
class SaveStoring : public MainWindowTest {
 protected:
  test::TFileCallsUnderTest calls;
};

TEST_F(SaveStoring, EverySaveIsStoredBeforeItIsRenamed) {
  StepThrough(3);
  for (QAction* action : {window->A_exportData, window->A_savePicture, window->A_saveChart}) {
    calls.NoteStoringAndRenaming();
    dialogs.FilePath = folder.filePath("saved");
    action->trigger();
    EXPECT_TRUE(boxes.Take().empty());
    EXPECT_EQ(calls.Noted(), (std::vector<std::string>{"fsync", "rename"}))
        << action->text().toStdString();
    EXPECT_GT(QFileInfo(dialogs.FilePath).size(), 0);
  }
}

TEST_F(SaveStoring, ASaveThatCannotBeStoredIsRefusedAndKeepsTheOlderFile) {
  StepThrough(3);
  for (QAction* action : {window->A_exportData, window->A_savePicture, window->A_saveChart}) {
    const QString path = folder.filePath("older");
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("older\n") == 6);
    }
    calls.FailStoring(EIO);
    dialogs.FilePath = path;
    action->trigger();
    calls.Restore();
    ExpectErrorBox(boxes.Take(), "'" + path + "' could not be written: Input/output error.");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"older"})
        << action->text().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "older\n");
  }
}

}  // namespace
}  // namespace segregation
