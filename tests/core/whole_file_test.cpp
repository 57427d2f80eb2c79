// The one way every program here writes a file: whole or not at all, only over a regular file,
// every write checked for all its bytes, stored (fsync) before it is renamed into place.
#include "whole_file.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace segregation {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The reason a write to `path` fails with, or "" when it succeeds.
std::string ReasonWriting(const std::string& path, const std::string& contents) {
  try {
    WriteWholeFile(path, contents);
  } catch (const TFileWriteError& error) {
    EXPECT_EQ(error.Path(), path);
    EXPECT_EQ(error.what(), "'" + path + "': " + error.Reason());
    return error.Reason();
  }
  return "";
}

// A folder of the test's own, removed at its end, with an older file in it.
class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "whole-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    WriteFile(Path("older.csv"), "older contents\n");
  }
  void TearDown() override {
    FileCalls() = SystemFileCalls();
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(WholeFile, ReplacesTheOlderFileWholeKeepingItsPermissionsAndLeavesNothingElse) {
  fs::permissions(Path("older.csv"), fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read);
  // Larger than the buffer, so that it goes out in more than one write.
  std::string contents;
  for (int line = 0; contents.size() < 300000; ++line) {
    contents += std::to_string(line) + ",satisfied,unsatisfied\n";
  }
  TWholeFile file(Path("older.csv"));
  file.Write(contents.substr(0, 1000));
  file.Write(contents.substr(1000));
  EXPECT_EQ(Read(Path("older.csv")), "older contents\n") << "replaced before its commit";
  file.Commit();
  EXPECT_EQ(Read(Path("older.csv")), contents);
  EXPECT_EQ(fs::status(Path("older.csv")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(), std::vector<std::string>{"older.csv"});
}

TEST_F(WholeFile, ANewFileGetsTheModeTheUmaskLeaves) {
  const mode_t mask = umask(027);
  const std::string reason = ReasonWriting(Path("new.csv"), "new\n");
  umask(mask);
  EXPECT_EQ(reason, "");
  EXPECT_EQ(Read(Path("new.csv")), "new\n");
  EXPECT_EQ(fs::status(Path("new.csv")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A link is followed: the file it names gets the contents, the link stays a link.
TEST_F(WholeFile, FollowsALinkToTheFileItNames) {
  fs::create_symlink("older.csv", Path("link.csv"));
  EXPECT_EQ(ReasonWriting(Path("link.csv"), "through the link\n"), "");
  EXPECT_TRUE(fs::is_symlink(Path("link.csv")));
  EXPECT_EQ(Read(Path("older.csv")), "through the link\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"link.csv", "older.csv"}));
}

// Only a regular file is replaced; the reason says what the destination is instead, and it is
// left as it was.
TEST_F(WholeFile, RefusesWhatIsNoRegularFileSayingWhatItIs) {
  fs::create_directory(Path("folder"));
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/full", Path("full.csv"));

  const std::vector<std::pair<std::string, std::string>> refused = {
      {Path("folder"), "it is a folder"},
      {"/dev/null", "it is a device"},
      {Path("full.csv"), "it is a device"},
      {Path("pipe"), "it is a pipe"},
      {socketPath, "it is a socket"},
      {Path("missing/new.csv"), "No such file or directory"},
      {Path("older.csv/new.csv"), "Not a directory"},
  };
  for (const auto& [path, reason] : refused) {
    EXPECT_EQ(ReasonWriting(path, "contents\n"), reason) << path;
  }
  close(listener);
  EXPECT_TRUE(fs::is_directory(Path("folder")));
  EXPECT_TRUE(fs::is_fifo(Path("pipe")));
  EXPECT_TRUE(fs::is_socket(Path("socket")));
  EXPECT_TRUE(fs::is_empty(Path("folder")));
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"folder", "full.csv", "older.csv", "pipe", "socket"}));
}

// A file given up before its commit is not there; an older file of its name keeps its contents.
TEST_F(WholeFile, AFileNotCommittedLeavesNothing) {
  {
    TWholeFile file(Path("older.csv"));
    file.Write("new, but half");
    TWholeFile other(Path("new.csv"));
    other.Write("never committed");
  }
  EXPECT_EQ(Read(Path("older.csv")), "older contents\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"older.csv"});
}

// The folder removed while the file is written: the file has nowhere to go, also when a folder
// of that name is made again meanwhile.
TEST_F(WholeFile, FolderRemovedWhileWritingGetsNoPartOfTheFile) {
  for (const bool madeAgain : {false, true}) {
    const fs::path folder = Path("out");
    fs::create_directory(folder);
    const std::string path = (folder / "run.csv").string();
    TWholeFile file(path);
    file.Write("step,satisfied\n");
    fs::remove_all(folder);
    if (madeAgain) {
      fs::create_directory(folder);
    }
    file.Write("1,0\n");
    try {
      file.Commit();
      ADD_FAILURE() << "committed into a folder removed";
    } catch (const TFileWriteError& error) {
      EXPECT_EQ(error.Reason(), "No such file or directory");
    }
    EXPECT_EQ(fs::exists(folder), madeAgain);
    if (madeAgain) {
      EXPECT_TRUE(fs::is_empty(folder));
    }
    fs::remove_all(folder);
  }
}

// --- Faults of the disk, through the writer's system calls -----------------------------------

// What a disk with room for `room` bytes does: a write that reaches past the room takes what
// fits (a short count), the next one fails with "No space left on device".
struct TDiskWithRoom {
  std::size_t Room;
  std::size_t Taken = 0;

  ssize_t operator()(int descriptor, const void* bytes, std::size_t count) {
    if (Taken >= Room) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t fits = std::min(count, Room - Taken);
    Taken += fits;
    return write(descriptor, bytes, fits);
  }
};

TEST_F(WholeFile, AShortWriteOnADiskWithRoomForPartIsAFailureWithItsReason) {
  const std::string contents(100000, 'x');
  for (const std::size_t room : {std::size_t{0}, std::size_t{4096}, std::size_t{65536 + 10},
                                 contents.size() - 1}) {
    for (const std::string name : {"older.csv", "new.csv"}) {
      FileCalls().Write = TDiskWithRoom{room};
      EXPECT_EQ(ReasonWriting(Path(name), contents), "No space left on device")
          << name << " with room for " << room;
    }
    EXPECT_EQ(Read(Path("older.csv")), "older contents\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"older.csv"});
  }
  // With room for all of it, the same writes make the file.
  FileCalls().Write = TDiskWithRoom{contents.size()};
  EXPECT_EQ(ReasonWriting(Path("older.csv"), contents), "");
  EXPECT_EQ(Read(Path("older.csv")), contents);
}

// A write may take fewer bytes than it was given with room left (a signal, a pipe-like device):
// the rest is written after it, and the file is whole.
TEST_F(WholeFile, WritesTheRestAfterAShortCountOrAnInterruption) {
  int calls = 0;
  FileCalls().Write = [&calls](int descriptor, const void* bytes, std::size_t count) -> ssize_t {
    ++calls;
    if (calls % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return write(descriptor, bytes, std::min<std::size_t>(count, 7));
  };
  EXPECT_EQ(ReasonWriting(Path("older.csv"), "a text longer than seven bytes\n"), "");
  EXPECT_EQ(Read(Path("older.csv")), "a text longer than seven bytes\n");
  EXPECT_GT(calls, 5);
}

// A write that takes nothing and says no more is a disk with no room: it does not loop for ever.
TEST_F(WholeFile, AWriteThatTakesNothingIsNoRoom) {
  FileCalls().Write = [](int, const void*, std::size_t) -> ssize_t { return 0; };
  EXPECT_EQ(ReasonWriting(Path("older.csv"), "contents\n"), "No space left on device");
  EXPECT_EQ(Read(Path("older.csv")), "older contents\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"older.csv"});
}

// Storing (fsync) or closing that fails is a failure: the file is not renamed into place.
TEST_F(WholeFile, AFailedFsyncOrCloseIsAFailureAndRenamesNothing) {
  for (const bool atSync : {true, false}) {
    FileCalls() = SystemFileCalls();
    bool renamed = false;
    FileCalls().Rename = [&renamed](const char* from, const char* to) {
      renamed = true;
      return std::rename(from, to);
    };
    const auto failing = [](int descriptor) {
      close(descriptor);
      errno = EIO;
      return -1;
    };
    if (atSync) {
      FileCalls().Sync = [](int) {
        errno = EIO;
        return -1;
      };
    } else {
      FileCalls().Close = failing;
    }
    for (const std::string name : {"older.csv", "new.csv"}) {
      EXPECT_EQ(ReasonWriting(Path(name), "contents\n"), "Input/output error")
          << name << (atSync ? " at fsync" : " at close");
    }
    EXPECT_FALSE(renamed);
    EXPECT_EQ(Read(Path("older.csv")), "older contents\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"older.csv"});
  }
}

// The order that makes a file whole when it has its name: every byte written, then stored, then
// closed, then renamed; the storing is of the file written.
TEST_F(WholeFile, WritesStoresClosesThenRenames) {
  std::vector<std::string> calls;
  int madeDescriptor = -1;
  TFileCalls system = SystemFileCalls();
  FileCalls().MakeTemporary = [&](char* pattern) {
    calls.push_back("make");
    madeDescriptor = system.MakeTemporary(pattern);
    return madeDescriptor;
  };
  FileCalls().Write = [&](int descriptor, const void* bytes, std::size_t count) {
    calls.push_back(descriptor == madeDescriptor ? "write" : "write elsewhere");
    return system.Write(descriptor, bytes, count);
  };
  FileCalls().Sync = [&](int descriptor) {
    calls.push_back(descriptor == madeDescriptor ? "fsync" : "fsync elsewhere");
    return system.Sync(descriptor);
  };
  FileCalls().Close = [&](int descriptor) {
    calls.push_back(descriptor == madeDescriptor ? "close" : "close elsewhere");
    return system.Close(descriptor);
  };
  FileCalls().Rename = [&](const char* from, const char* to) {
    calls.push_back(std::string("rename to ") + fs::path(to).filename().string());
    return system.Rename(from, to);
  };
  EXPECT_EQ(ReasonWriting(Path("older.csv"), std::string(200000, 'x')), "");
  EXPECT_EQ(calls, (std::vector<std::string>{"make", "write", "fsync", "close",
                                             "rename to older.csv"}));
  EXPECT_EQ(Read(Path("older.csv")), std::string(200000, 'x'));
}

}  // namespace
}  // namespace segregation
