#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

namespace segregation {
namespace {

// Bytes gathered before they are handed to the system.
constexpr std::size_t BufferBytes = 1 << 16;

std::string ReasonOf(int error) {
  return std::strerror(error);
}

// Why an existing destination is not replaced, or nothing for a regular file.
const char* RefusalOf(mode_t mode) {
  if (S_ISREG(mode)) {
    return nullptr;
  }
  if (S_ISDIR(mode)) {
    return "it is a folder";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "it is a device";
  }
  if (S_ISFIFO(mode)) {
    return "it is a pipe";
  }
  if (S_ISSOCK(mode)) {
    return "it is a socket";
  }
  return "it is not a regular file";
}

// Makes a new file of the pattern's name, its last six characters ("XXXXXX") replaced by
// letters and digits drawn anew until the name is free, as mkstemp does; but with the mode a new
// file usually gets (rw-rw-rw- less the user's umask, applied by the system), not mkstemp's
// rw-------.
int MakeTemporaryFile(char* pattern) {
  static constexpr char Letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::size_t length = std::strlen(pattern);
  if (length < 6) {
    errno = EINVAL;
    return -1;
  }
  std::random_device source;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = length - 6; i < length; ++i) {
      pattern[i] = Letters[source() % (sizeof Letters - 1)];
    }
    const int descriptor = open(pattern, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) {
      return descriptor;
    }
  }
  return -1;
}

}  // namespace

TFileWriteError::TFileWriteError(const std::string& path, const std::string& reason)
    : std::runtime_error("'" + path + "': " + reason), path_(path), reason_(reason) {}

TFileCalls SystemFileCalls() {
  TFileCalls calls;
  calls.MakeTemporary = [](char* pattern) { return MakeTemporaryFile(pattern); };
  calls.Write = [](int descriptor, const void* bytes, std::size_t count) {
    return write(descriptor, bytes, count);
  };
  calls.Sync = [](int descriptor) { return fsync(descriptor); };
  calls.Close = [](int descriptor) { return close(descriptor); };
  calls.Rename = [](const char* from, const char* to) { return std::rename(from, to); };
  return calls;
}

TFileCalls& FileCalls() {
  static TFileCalls calls = SystemFileCalls();
  return calls;
}

TWholeFile::TWholeFile(const std::string& path) : path_(path), destination_(path) {
  if (path.empty()) {
    throw TFileWriteError(path, "no file name");
  }
  // A link is followed: the file it names is replaced, and the link stays.
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    char* target = realpath(path.c_str(), nullptr);
    if (target != nullptr) {
      destination_ = target;
      std::free(target);
    }
  }
  std::optional<mode_t> keptMode;  // a file replaced keeps its permissions
  if (stat(destination_.c_str(), &status) == 0) {
    if (const char* refusal = RefusalOf(status.st_mode)) {
      throw TFileWriteError(path_, refusal);
    }
    keptMode = status.st_mode & 0777;
  }
  // A hidden name in the destination's folder, so that the rename stays on one file system.
  const std::size_t slash = destination_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : destination_.substr(0, slash + 1);
  const std::string name =
      slash == std::string::npos ? destination_ : destination_.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  descriptor_ = FileCalls().MakeTemporary(pattern.data());
  if (descriptor_ < 0) {
    const int error = errno;
    descriptor_ = -1;
    throw TFileWriteError(path_, ReasonOf(error));
  }
  temporaryPath_ = pattern;
  if (keptMode && fchmod(descriptor_, *keptMode) != 0) {
    const int error = errno;
    Discard();
    throw TFileWriteError(path_, ReasonOf(error));
  }
}

TWholeFile::~TWholeFile() {
  Discard();
}

void TWholeFile::Write(std::string_view bytes) {
  if (Failed()) {
    return;
  }
  if (buffer_.size() + bytes.size() <= BufferBytes) {
    buffer_.append(bytes);
    return;
  }
  WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  if (bytes.size() <= BufferBytes) {
    buffer_.append(bytes);
  } else {
    WriteOut(bytes.data(), bytes.size());
  }
}

// Hands every byte to the system. A write may take fewer bytes than it was given: the rest is
// written again, and the failure that follows a short write on a full disk is reported with its
// reason; a write that takes nothing is a disk with no room.
void TWholeFile::WriteOut(const char* bytes, std::size_t count) {
  while (count > 0 && !Failed()) {
    const ssize_t written = FileCalls().Write(descriptor_, bytes, count);
    if (written < 0) {
      if (errno != EINTR) {
        Fail(errno);
      }
    } else if (written == 0) {
      Fail(ENOSPC);
    } else {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
  }
}

void TWholeFile::Fail(int error) {
  if (!Failed()) {
    error_ = error != 0 ? error : EIO;
  }
}

void TWholeFile::Throw(int error) {
  Discard();
  throw TFileWriteError(path_, ReasonOf(error));
}

void TWholeFile::Commit() {
  if (descriptor_ < 0) {
    throw TFileWriteError(path_, "the file was written already");
  }
  WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  if (Failed()) {
    Throw(error_);
  }
  // Stored before it is named: a disk that fills up as the system writes its buffers out says so
  // here, and not later under the destination's name.
  if (FileCalls().Sync(descriptor_) != 0) {
    Throw(errno);
  }
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (FileCalls().Close(descriptor) != 0) {
    Throw(errno);
  }
  if (FileCalls().Rename(temporaryPath_.c_str(), destination_.c_str()) != 0) {
    Throw(errno);
  }
  temporaryPath_.clear();
}

void TWholeFile::Discard() {
  if (descriptor_ >= 0) {
    FileCalls().Close(descriptor_);
    descriptor_ = -1;
  }
  if (!temporaryPath_.empty()) {
    unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}

void WriteWholeFile(const std::string& path, std::string_view contents) {
  TWholeFile file(path);
  file.Write(contents);
  file.Commit();
}

}  // namespace segregation
