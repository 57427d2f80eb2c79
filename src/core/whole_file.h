#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace segregation {

// A file that cannot be written: its path and the reason in words ("No space left on device",
// "it is a folder"). what() gives both: "'PATH': REASON".
class TFileWriteError : public std::runtime_error {
 public:
  TFileWriteError(const std::string& path, const std::string& reason);
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// The system calls a whole file is written with. Everything but a test uses the system's own; a
// test replaces one to make it fail as a disk fails, or to see which calls were made and in which
// order.
struct TFileCalls {
  std::function<int(char* pattern)> MakeTemporary;  // as mkstemp, with a new file's usual mode
  std::function<ssize_t(int descriptor, const void* bytes, std::size_t count)> Write;
  std::function<int(int descriptor)> Sync;  // fsync
  std::function<int(int descriptor)> Close;
  std::function<int(const char* from, const char* to)> Rename;
};

// The calls in use, the system's unless a test replaced them.
TFileCalls& FileCalls();
// The system's own calls.
TFileCalls SystemFileCalls();

// A file written whole or not at all, the one way every program here writes a file. Only a
// regular file is replaced: a destination that exists and is a folder, a device (/dev/null,
// /dev/full), a pipe or a socket is refused, and a symbolic link is followed to the file it
// names. The bytes go to a hidden temporary file beside the destination (".NAME.XXXXXX"), every
// write checked for all of its bytes; Commit has the system store the file (fsync), closes it and
// only then renames it to the destination. Any failure removes the temporary file and leaves a
// file of that name from before as it was.
class TWholeFile {
 public:
  // Checks the destination and makes the temporary file at once, so that a destination that
  // cannot be written is found before any work is done. Throws TFileWriteError.
  explicit TWholeFile(const std::string& path);
  ~TWholeFile();
  TWholeFile(const TWholeFile&) = delete;
  TWholeFile& operator=(const TWholeFile&) = delete;

  // Writes through a buffer. The first failure stops all later writes and is thrown by Commit;
  // Failed() tells of it at once.
  void Write(std::string_view bytes);
  bool Failed() const { return error_ != 0; }
  // Writes what is buffered, stores, closes and renames. Throws TFileWriteError, leaving no file,
  // when any step failed.
  void Commit();

  // The temporary file's path while it exists, for a program that removes it on a signal.
  const std::string& TemporaryPath() const { return temporaryPath_; }

 private:
  void WriteOut(const char* bytes, std::size_t count);
  void Fail(int error);
  [[noreturn]] void Throw(int error);
  void Discard();

  std::string path_;         // as the caller named it, for messages
  std::string destination_;  // the file that is replaced: path_, its link followed
  std::string temporaryPath_;
  std::string buffer_;
  int descriptor_ = -1;
  int error_ = 0;  // the first failure's errno
};

// Writes `contents` to `path` whole or not at all, as TWholeFile does.
void WriteWholeFile(const std::string& path, std::string_view contents);

}  // namespace segregation
