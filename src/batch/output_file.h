#pragma once

#include <atomic>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "whole_file.h"

namespace segregation {

// A file that cannot be made or written; the message is the file's name in quotes and the reason.
class TOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The runner's output: standard output for an empty path, else a file written whole or not at
// all by the core's TWholeFile (a destination that exists and is no regular file, such as
// /dev/null, a folder or a pipe, is refused; standard output is the way to stream). Left
// uncommitted (an error, an interruption), the temporary file is removed, and a second signal
// removes it too.
class TOutputFile {
 public:
  // Makes the temporary file at once, so that a destination that cannot be written is found
  // before any work is done. Throws TOutputError.
  explicit TOutputFile(std::string path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Writes through a buffer; a failure shows in Commit.
  void Write(std::string_view text);
  // Writes out, stores (fsync), closes and only then gives the file its name. Throws
  // TOutputError, and leaves no file, when any of these failed.
  void Commit();

 private:
  void Release();

  std::optional<TWholeFile> file_;  // none: standard output
  bool streamFailed_ = false;
  int streamError_ = 0;
  int slot_ = -1;  // in the list of temporary files removed when a second signal ends the program
};

// Interruptions: SIGINT and SIGTERM set a flag that the program polls, and leave it to end
// cleanly; a second one removes the temporary files at once and ends the program.
void CatchInterruptions();
const std::atomic<bool>& Interrupted();
// The signal that interrupted the program, or 0.
int InterruptingSignal();

}  // namespace segregation
