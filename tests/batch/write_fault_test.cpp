// Every file the runner writes (the records of a sweep, a merge's records, the plot) under the
// faults of a real machine: a full device, a full disk, its folder removed while it is written,
// and no permission. Each gives one clear line, status 1, no file or half file under the name,
// and an older file of that name as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "batch_program.h"

namespace segregation {
namespace {

namespace fs = std::filesystem;

enum class TFile { Records, Merged, Plot };
enum class TFault { FullDevice, FullDisk, RoomForPart, FolderRemoved, NoPermission };

// A sweep small enough to be quick, its records larger than the full disk's last free bytes.
const std::vector<std::string> Sweep = {"--runs",      "12", "--threshold", "2:8:3", "--series",
                                        "--max-steps", "40", "--seed",      "3",     "--quiet"};
// A sweep whose records (some 14 KB of run records) go out in one write at their commit: on a
// disk with room for part of them, that one write is short.
const std::vector<std::string> OneWriteSweep = {"--runs",      "40", "--threshold", "2:8:3",
                                                "--max-steps", "40", "--seed",      "3",
                                                "--quiet"};
// A sweep long enough to remove a folder while it runs: runs at 8/8 never stop.
const std::vector<std::string> LongSweep = {
    "--runs", "150", "--threshold", "8", "--max-steps", "300", "--seed", "3", "--quiet"};

void PrintTo(TFile file, std::ostream* os) {
  static const char* const files[] = {"records (--out)", "merge --out", "--plot"};
  *os << files[static_cast<int>(file)];
}

void PrintTo(TFault fault, std::ostream* os) {
  static const char* const faults[] = {"on /dev/full", "on a full disk",
                                       "on a disk with room for part of it",
                                       "in a folder removed", "without permission"};
  *os << faults[static_cast<int>(fault)];
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<TFile, TFault>>& info) {
  static const char* const files[] = {"Records", "Merged", "Plot"};
  static const char* const faults[] = {"FullDevice", "FullDisk", "RoomForPart", "FolderRemoved",
                                       "NoPermission"};
  return std::string(files[static_cast<int>(std::get<0>(info.param))]) +
         faults[static_cast<int>(std::get<1>(info.param))];
}

class WriteFault : public test::BatchProgram,
                   public ::testing::WithParamInterface<std::tuple<TFile, TFault>> {
 protected:
  void TearDown() override {
    if (mounted_) {
      umount2(Path("disk").c_str(), MNT_DETACH);
    }
    chmod(Path("locked").c_str(), 0755);
    test::BatchProgram::TearDown();
  }

  // A tmpfs of 64 KiB in the scratch folder holding `old`, then filled up but for `room` bytes
  // (a page, or none). False where this machine lets no test mount one.
  bool MountFullDisk(const std::string& old, off_t room = 0) {
    fs::create_directory(Path("disk"));
    if (mount("tmpfs", Path("disk").c_str(), "tmpfs", 0, "size=64k") != 0) {
      return false;
    }
    mounted_ = true;
    WriteFile(Path("disk/" + old), "old\n");
    const int fill = open(Path("disk/fill").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(1024, 'x');
    while (write(fill, block.data(), block.size()) > 0) {
    }
    const off_t size = lseek(fill, 0, SEEK_END);
    const bool left = size >= room && ftruncate(fill, size - room) == 0;
    close(fill);
    return left;
  }

  // Waits until a temporary file appears in `folder`; false after about ten seconds.
  static bool AwaitTemporaryFile(const fs::path& folder) {
    for (int i = 0; i < 10000; ++i) {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().filename().string().front() == '.') {
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  bool mounted_ = false;
};

TEST_P(WriteFault, SaysSoExitsWithOneAndLeavesNoFile) {
  const auto [file, fault] = GetParam();
  const std::string name = file == TFile::Plot ? "figure.png" : "records.csv";
  const std::vector<std::string>& sweep = fault == TFault::RoomForPart ? OneWriteSweep : Sweep;
  // The shards a merge puts together, made before the fault.
  if (file == TFile::Merged) {
    for (const std::string shard : {"0", "1"}) {
      std::vector<std::string> arguments = sweep;
      arguments.insert(arguments.end(), {"--shard", shard + "/2", "--out", "part" + shard});
      ASSERT_EQ(Run(arguments).Status, 0);
    }
  }
  // The command, writing to `destination`, with the shards `inputs` for a merge, making the
  // sweep `made` (the fault's sweep when empty).
  const auto command = [&](const std::string& destination,
                           const std::vector<std::string>& inputs = {"part0", "part1"},
                           const std::vector<std::string>& made = {}) {
    std::vector<std::string> arguments;
    if (file == TFile::Merged) {
      arguments = {"merge", "--out", destination};
      arguments.insert(arguments.end(), inputs.begin(), inputs.end());
      return arguments;
    }
    arguments = made.empty() ? sweep : made;
    if (file == TFile::Plot) {
      arguments.insert(arguments.end(), {"--out", "open/records.csv", "--plot", destination});
    } else {
      arguments.insert(arguments.end(), {"--out", destination});
    }
    return arguments;
  };

  // The records of a plot's sweep go to a folder anybody may write to.
  fs::create_directory(Path("open"));
  chmod(Path("open").c_str(), 0777);
  std::string destination;
  fs::path folder;  // where the file would go
  test::TFinished finished;
  switch (fault) {
    case TFault::FullDevice:
      destination = "full" + fs::path(name).extension().string();
      fs::create_symlink("/dev/full", Path(destination));
      finished = Run(command(destination));
      break;
    case TFault::FullDisk:
      if (!MountFullDisk(name)) {
        GTEST_SKIP() << "no tmpfs can be mounted here (it needs root): the full disk is tried "
                        "as /dev/full only";
      }
      destination = "disk/" + name;
      folder = Path("disk");
      finished = Run(command(destination));
      break;
    case TFault::RoomForPart:
      // Every file here is larger than the page of room left: a write takes part of its bytes,
      // the next one finds the disk full.
      if (!MountFullDisk(name, 4096)) {
        GTEST_SKIP() << "no tmpfs can be mounted here (it needs root)";
      }
      destination = "disk/" + name;
      folder = Path("disk");
      finished = Run(command(destination));
      break;
    case TFault::FolderRemoved: {
      fs::create_directory(Path("doomed"));
      WriteFile(Path("doomed/" + name), "old\n");
      destination = "doomed/" + name;
      if (file == TFile::Merged) {
        // The merge makes its file, then waits for its first shard, which comes through a pipe
        // once the folder is gone.
        ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
        const pid_t child = Start(command(destination, {"pipe", "part1"}));
        ASSERT_TRUE(AwaitTemporaryFile(Path("doomed")));
        fs::remove_all(Path("doomed"));
        std::ofstream(Path("pipe")) << Read(Path("part0"));
        finished = Wait(child);
      } else {
        const pid_t child = Start(command(destination, {}, LongSweep));
        ASSERT_TRUE(AwaitTemporaryFile(Path("doomed")));
        fs::remove_all(Path("doomed"));
        finished = Wait(child);
      }
      EXPECT_FALSE(fs::exists(Path("doomed"))) << "nothing made the folder again";
      break;
    }
    case TFault::NoPermission:
      fs::create_directory(Path("locked"));
      WriteFile(Path("locked/" + name), "old\n");
      chmod(Path("locked").c_str(), 0555);
      chmod(folder_.c_str(), 0755);  // so that nobody reaches the shards
      destination = "locked/" + name;
      folder = Path("locked");
      finished = Wait(Start(command(destination), "", true));
      break;
  }

  EXPECT_EQ(finished.Status, 1) << finished.Err;
  EXPECT_EQ(std::count(finished.Err.begin(), finished.Err.end(), '\n'), 1) << finished.Err;
  EXPECT_NE(finished.Err.find("'" + destination + "'"), std::string::npos) << finished.Err;
  if (fault == TFault::FullDisk || fault == TFault::RoomForPart) {
    EXPECT_NE(finished.Err.find(": No space left on device\n"), std::string::npos) << finished.Err;
  }
  if (!folder.empty()) {
    EXPECT_EQ(Read(folder / name), "old\n") << "the older file, untouched";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected{name};
    if (fault == TFault::FullDisk || fault == TFault::RoomForPart) {
      expected.push_back("fill");
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(left, expected) << "no temporary file is left";
  }
  if (file == TFile::Plot) {
    // A plot that cannot be made at all (no permission, a device in its place) is found before
    // any run; one that fails at its end leaves the records written.
    EXPECT_EQ(fs::exists(Path("open/records.csv")),
              fault != TFault::NoPermission && fault != TFault::FullDevice);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, WriteFault,
    ::testing::Combine(::testing::Values(TFile::Records, TFile::Merged, TFile::Plot),
                       ::testing::Values(TFault::FullDevice, TFault::FullDisk,
                                         TFault::RoomForPart, TFault::FolderRemoved,
                                         TFault::NoPermission)),
    CaseName);

}  // namespace
}  // namespace segregation
