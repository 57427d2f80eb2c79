#pragma once

// The segregation-batch program run as a child process in a scratch folder.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace segregation::test {

struct TFinished {
  int Status = -1;  // the exit status, or 128 + the signal that ended it
  std::string Out;
  std::string Err;
};

class BatchProgram : public TScratchFolder {
 protected:
  void TearDown() override {
    if (!programCopy_.empty()) {
      std::filesystem::remove_all(programCopy_.parent_path());
    }
    TScratchFolder::TearDown();
  }

  // Starts the program in the scratch folder with standard output and error in files; with
  // `asNobody`, a program started by root runs as the unprivileged user nobody. The build folder
  // may lie where nobody cannot reach it (a clone under /root), so nobody runs a copy of the
  // program from a folder of its own in the temporary folder; the program needs nothing else
  // from the build folder.
  pid_t Start(const std::vector<std::string>& arguments, const std::string& path = "",
              bool asNobody = false) {
    const std::string program = asNobody && geteuid() == 0 ? ProgramCopy() : SEGREGATION_BATCH;
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(folder_.c_str()) != 0 || !freopen("stdout", "w", stdout) ||
          !freopen("stderr", "w", stderr)) {
        _exit(120);
      }
      if (asNobody && geteuid() == 0 &&
          (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
        _exit(121);
      }
      if (!path.empty()) {
        setenv("PATH", path.c_str(), 1);
      }
      std::vector<char*> argv{const_cast<char*>(SEGREGATION_BATCH)};
      for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
      }
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    return child;
  }
  TFinished Wait(pid_t child) const {
    int status = 0;
    waitpid(child, &status, 0);
    TFinished finished;
    finished.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    finished.Out = Read(folder_ / "stdout");
    finished.Err = Read(folder_ / "stderr");
    std::filesystem::remove(folder_ / "stdout");
    std::filesystem::remove(folder_ / "stderr");
    return finished;
  }
  // Starts the program with its standard output a pipe, read only up to the start of the sweep's
  // last run (the 8/8 run of --threshold 0,8), whose steps, many more than the pipe holds, keep
  // the program writing them; then sends Ctrl-C and waits for the program's end.
  TFinished InterruptedAtTheLastRun(const std::vector<std::string>& arguments) {
    EXPECT_EQ(mkfifo(Path("stdout").c_str(), 0600), 0);
    const pid_t child = Start(arguments);
    std::ifstream records(Path("stdout"));
    std::string line;
    bool lastRun = false;
    while (!lastRun && std::getline(records, line)) {
      lastRun = line.find(",ten,8,100,") != std::string::npos;
    }
    EXPECT_TRUE(lastRun) << "the 8/8 run, the last";
    kill(child, SIGINT);
    while (std::getline(records, line)) {
    }
    std::filesystem::remove(Path("stdout"));
    return Wait(child);
  }
  TFinished Run(const std::vector<std::string>& arguments, const std::string& path = "") {
    return Wait(Start(arguments, path));
  }

 private:
  const std::string& ProgramCopy() {
    if (programCopy_.empty()) {
      namespace fs = std::filesystem;
      std::string pattern = (fs::temp_directory_path() / "segregation-batch-program.XXXXXX").string();
      EXPECT_NE(mkdtemp(pattern.data()), nullptr);
      fs::permissions(pattern, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
      const fs::path copy = fs::path(pattern) / fs::path(SEGREGATION_BATCH).filename();
      fs::copy_file(SEGREGATION_BATCH, copy);
      programCopy_ = copy;
    }
    return programCopy_.native();
  }

  std::filesystem::path programCopy_;
};

}  // namespace segregation::test
