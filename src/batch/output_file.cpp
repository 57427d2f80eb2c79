#include "output_file.h"

#include <sys/stat.h>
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
    _exit(128 + signal);
  }
  interruptingSignal = signal;
  interrupted.store(true);
}

int KeepForRemoval(const std::string& path) {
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

void Release(int slot) {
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

TOutputFile::TOutputFile(std::string path) : path_(std::move(path)) {
  if (path_.empty()) {
    stream_ = stdout;
    return;
  }
  struct stat existing {};
  if (stat(path_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    if (S_ISDIR(existing.st_mode)) {
      throw TOutputError(Failure(path_, EISDIR));
    }
    writingPath_ = path_;
    stream_ = std::fopen(path_.c_str(), "w");
    if (stream_ == nullptr) {
      throw TOutputError(Failure(path_, errno));
    }
    return;
  }
  // A hidden name in the destination's folder, so that the rename stays on one file system.
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    throw TOutputError(Failure(path_, errno));
  }
  writingPath_ = pattern;
  temporary_ = true;
  slot_ = KeepForRemoval(writingPath_);
  // mkstemp makes the file readable by its owner alone; give it what a new file usually gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  stream_ = fdopen(descriptor, "w");
  if (stream_ == nullptr) {
    const int error = errno;
    close(descriptor);
    Discard();
    throw TOutputError(Failure(path_, error));
  }
}

TOutputFile::~TOutputFile() {
  Discard();
}

void TOutputFile::Write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream_);
}

void TOutputFile::Commit() {
  const bool failed = std::fflush(stream_) != 0 || std::ferror(stream_) != 0;
  const int error = errno;
  if (stream_ == stdout) {
    stream_ = nullptr;
    if (failed) {
      throw TOutputError(Failure("standard output", error));
    }
    return;
  }
  // Stored before it is named: a disk that fills up as the system writes its buffers out says so
  // here, and not later under the destination's name.
  const bool storeFailed = !failed && temporary_ && fsync(fileno(stream_)) != 0;
  const int storeError = errno;
  const bool closeFailed = std::fclose(stream_) != 0;
  const int closeError = errno;
  stream_ = nullptr;
  if (failed || storeFailed || closeFailed) {
    Discard();
    throw TOutputError(Failure(path_, failed ? error : storeFailed ? storeError : closeError));
  }
  if (temporary_) {
    if (std::rename(writingPath_.c_str(), path_.c_str()) != 0) {
      const int renameError = errno;
      Discard();
      throw TOutputError(Failure(path_, renameError));
    }
    temporary_ = false;
    Release(slot_);
    slot_ = -1;
  }
}

void TOutputFile::Discard() {
  if (stream_ != nullptr && stream_ != stdout) {
    std::fclose(stream_);
  }
  stream_ = nullptr;
  if (temporary_) {
    unlink(writingPath_.c_str());
    temporary_ = false;
  }
  Release(slot_);
  slot_ = -1;
}

}  // namespace segregation
