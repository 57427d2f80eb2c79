#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <string>

namespace segregation::test {

// A small file system of a test's own, on which writes can be made to fail as they fail for
// users: a tmpfs mounted over a temporary folder, in a mount namespace of the calling thread's
// own, so that nobody else sees it and it goes away with the test's process whatever happens.
// It can be filled up, made read-only, and hold a device node or an immutable folder, faults
// that hold for root as well. Mounting needs root (CAP_SYS_ADMIN); without it, Ready() is false
// and Problem() says why.
class TScratchMount {
 public:
  explicit TScratchMount(int kilobytes) {
    const std::string path = folder_.path().toStdString();
    if (!folder_.isValid()) {
      problem_ = "no temporary folder";
    } else if (unshare(CLONE_NEWNS) != 0) {
      problem_ = Failure("a mount namespace of its own");
    } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      problem_ = Failure("private mounts");
    } else if (const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
               mount("scratch", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      problem_ = Failure("a tmpfs");
    } else {
      mounted_ = true;
    }
  }
  ~TScratchMount() {
    if (mounted_) {
      umount2(folder_.path().toStdString().c_str(), MNT_DETACH);
    }
  }
  TScratchMount(const TScratchMount&) = delete;
  TScratchMount& operator=(const TScratchMount&) = delete;

  bool Ready() const { return mounted_; }
  const std::string& Problem() const { return problem_; }
  QString FilePath(const QString& name) const { return folder_.filePath(name); }

  // A file `name` takes every byte that is still free; true when not one more byte fits.
  bool FillUp(const QString& name) {
    QFile filler(FilePath(name));
    if (!filler.open(QIODevice::WriteOnly)) {
      return false;
    }
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    QFile probe(FilePath(name + ".probe"));
    const bool full =
        probe.open(QIODevice::WriteOnly) && !(probe.write("x", 1) == 1 && probe.flush());
    probe.close();
    probe.remove();
    return full;
  }

  bool MakeReadOnly() {
    return mount(nullptr, folder_.path().toStdString().c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                 nullptr) == 0;
  }

  // A character device such as /dev/full (1, 7) at `name`.
  bool MakeDevice(const QString& name, unsigned major, unsigned minor) {
    return mknod(FilePath(name).toStdString().c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
  }

  // Makes the folder `name` immutable: nothing in it can be created, removed or renamed, by root
  // either.
  bool MakeImmutable(const QString& name) {
    const int folder = open(FilePath(name).toStdString().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0) {
      return false;
    }
    int flags = 0;
    const bool made = ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags |= FS_IMMUTABLE_FL, ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0);
    close(folder);
    return made;
  }

 private:
  static std::string Failure(const char* what) {
    return std::string("could not make ") + what + ": " + std::strerror(errno);
  }

  QTemporaryDir folder_;
  bool mounted_ = false;
  std::string problem_;
};

}  // namespace segregation::test
