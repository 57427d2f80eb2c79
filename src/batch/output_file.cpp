/*
 * Sends text to standard output or to a file that takes its name only on Commit, and ties that
 * file to the signal handling. The constructor enters the temporary path in a fixed list of slots,
 * and Commit or the destructor frees the slot. A first SIGINT or SIGTERM only sets a flag to poll;
 * a second unlinks the paths in used slots and exits.
 */
#include "output_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace segregation {
namespace {

std::atomic<bool> interrupted{false};
volatile std::sig_atomic_t interruptingSignal = 0;

// Temporary files still to be removed if a second signal ends the program on the spot. A path is
// written before its slot is marked in use, so the handler only reads whole paths.
constexpr int TemporarySlots = 4;
std::array<std::array<char, 4096>, TemporarySlots> temporaryPaths{};
std::array<std::atomic<bool>, TemporarySlots> temporaryInUse{};

void OnInterruption(int signal) {
  if (interrupted.load()) {
    for (int i = 0; i < TemporarySlots; ++i) {
      if (temporaryInUse[static_cast<std::size_t>(i)].load()) {
        unlink(temporaryPaths[static_cast<std::size_t>(i)].data());
      }
    }
    // The shell's convention for an end by signal: SIGINT, number 2, gives 130. _exit runs no
    // destructors, so the files have to be unlinked first.
    _exit(128 + signal);
  }
  // Stored before the flag, so that code which sees the flag set also finds the signal's number.
  interruptingSignal = signal;
  interrupted.store(true);
}

int KeepForRemoval(const std::string& path) {
  // The path and its closing zero must fit, so 4095 characters is the longest kept. The -1 stands
  // for no slot, and ReleaseSlot ignores it.
  if (path.size() >= temporaryPaths[0].size()) {
    return -1;
  }
  for (int i = 0; i < TemporarySlots; ++i) {
    auto& slot = temporaryPaths[static_cast<std::size_t>(i)];
    if (!temporaryInUse[static_cast<std::size_t>(i)].load()) {
      std::memcpy(slot.data(), path.c_str(), path.size() + 1);
      temporaryInUse[static_cast<std::size_t>(i)].store(true);
      return i;
    }
  }
  return -1;
}

void ReleaseSlot(int slot) {
  if (slot >= 0) {
    temporaryInUse[static_cast<std::size_t>(slot)].store(false);
  }
}

std::string Failure(const std::string& path, int error) {
  return "'" + path + "': " + std::strerror(error);
}

}  // namespace

void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

const std::atomic<bool>& Interrupted() {
  return interrupted;
}

int InterruptingSignal() {
  return interruptingSignal;
}

TOutputFile::TOutputFile(std::string path) {
  if (path.empty()) {
    return;
  }
  try {
    file_.emplace(path);
  } catch (const TFileWriteError& error) {
    throw TOutputError(error.what());
  }
  slot_ = KeepForRemoval(file_->TemporaryPath());
}

TOutputFile::~TOutputFile() {
  // The file goes before its slot, so a second signal in between still finds the path.
  file_.reset();
  Release();
}

void TOutputFile::Write(std::string_view text) {
  if (file_) {
    file_->Write(text);
    return;
  }
  // After a first failure nothing more is written, which keeps its errno for Commit to report.
  if (!streamFailed_ && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    streamFailed_ = true;
    streamError_ = errno;
  }
}

void TOutputFile::Commit() {
  if (!file_) {
    if (std::fflush(stdout) != 0 && !streamFailed_) {
      streamFailed_ = true;
      streamError_ = errno;
    }
    if (streamFailed_ || std::ferror(stdout) != 0) {
      // EIO stands in when the stream is marked as failed but no errno was kept.
      throw TOutputError(Failure("standard output", streamError_ != 0 ? streamError_ : EIO));
    }
    return;
  }
  try {
    file_->Commit();
  } catch (const TFileWriteError& error) {
    Release();
    throw TOutputError(error.what());
  }
  Release();
}

// Once the temporary file is gone (renamed, or removed after a failure), its slot is given up.
void TOutputFile::Release() {
  ReleaseSlot(slot_);
  slot_ = -1;
}

}  // namespace segregation
