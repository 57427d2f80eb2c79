#pragma once

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace segregation {

// A file that cannot be made or written; the message is the file's name in quotes and the reason.
class TOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file written under a temporary name beside its destination and given the destination's name
// only once complete, so that the destination is never seen half-written. Left uncommitted (an
// error, an interruption), the temporary file is removed. An empty path means standard output;
// a destination that exists and is no regular file (/dev/null, a pipe) is written in place.
class TOutputFile {
 public:
  // Creates the temporary file at once, so that a destination that cannot be written is found
  // before any work is done. Throws TOutputError.
  explicit TOutputFile(std::string path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Writes through a buffer; a failure shows in Commit.
  void Write(std::string_view text);
  // Flushes the file, has the system store it (fsync), closes it and only then gives it its
  // name. Throws TOutputError, and leaves no file, when any write, the flush, the storing, the
  // close or the renaming failed.
  void Commit();

 private:
  void Discard();

  std::string path_;
  std::string writingPath_;  // until Commit: the temporary file, or the destination itself
  std::FILE* stream_ = nullptr;
  bool temporary_ = false;
  int slot_ = -1;  // in the list of temporary files removed when a second signal ends the program
};

// Interruptions: SIGINT and SIGTERM set a flag that the program polls, and leave it to end
// cleanly; a second one removes the temporary files at once and ends the program.
void CatchInterruptions();
const std::atomic<bool>& Interrupted();
// The signal that interrupted the program, or 0.
int InterruptingSignal();

}  // namespace segregation
