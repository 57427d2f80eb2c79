#pragma once

// The whole-file writer's system calls under a test's control: noted as they are made, or made to
// fail as a disk fails; the system's own calls again once the test is done with them.
#include <cerrno>
#include <string>
#include <vector>

#include "whole_file.h"

namespace segregation::test {

class TFileCallsUnderTest {
 public:
  TFileCallsUnderTest() = default;
  ~TFileCallsUnderTest() { FileCalls() = SystemFileCalls(); }
  TFileCallsUnderTest(const TFileCallsUnderTest&) = delete;
  TFileCallsUnderTest& operator=(const TFileCallsUnderTest&) = delete;

  // Each storing and renaming from now on is noted in Noted(), "fsync" and "rename", and made.
  void NoteStoringAndRenaming() {
    noted_.clear();
    FileCalls().Sync = [this](int descriptor) {
      noted_.push_back("fsync");
      return system_.Sync(descriptor);
    };
    FileCalls().Rename = [this](const char* from, const char* to) {
      noted_.push_back("rename");
      return system_.Rename(from, to);
    };
  }
  const std::vector<std::string>& Noted() const { return noted_; }

  // Every storing (fsync) from now on fails with `error`.
  void FailStoring(int error) {
    FileCalls().Sync = [error](int) {
      errno = error;
      return -1;
    };
  }

  // The system's own calls again.
  void Restore() { FileCalls() = SystemFileCalls(); }

 private:
  const TFileCalls system_ = SystemFileCalls();
  std::vector<std::string> noted_;
};

}  // namespace segregation::test
