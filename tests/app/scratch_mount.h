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
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace segregation::test {

// A small file system of a test's own, on which writes can be made to fail as they fail for
// users: a tmpfs mounted over a temporary folder, in a mount namespace of the calling thread's
// own, so that nobody else sees it and it goes away with the test's process whatever happens.
// It can be filled up or left with room for part of a file, made read-only, and hold a device
// node or an immutable folder, faults that hold for root as well.
//
// Nothing but the mount that holds the folder is made private to the namespace (so that the
// tmpfs does not show in the namespace it was copied from): `/` is left as it is, which also
// works where it is no mount point of its own (a chroot, some containers). Where the mount that
// holds the temporary folder cannot be seen, /dev/shm and /run are tried. Mounting needs root
// (CAP_SYS_ADMIN); without it, or where no folder will do, Ready() is false and Problem() says
// why.
class TScratchMount {
 public:
  explicit TScratchMount(int kilobytes) {
    if (unshare(CLONE_NEWNS) != 0) {
      problem_ = Failure("a mount namespace of its own");
      return;
    }
    std::string tried;
    for (const QString& base : {QDir::tempPath(), QStringLiteral("/dev/shm"),
                                QStringLiteral("/run")}) {
      auto folder = std::make_unique<QTemporaryDir>(base + "/scratch-mount-XXXXXX");
      if (!folder->isValid()) {
        tried += "; no folder can be made in " + base.toStdString();
        continue;
      }
      const std::string path = QFileInfo(folder->path()).canonicalFilePath().toStdString();
      const std::string holder = MountPointHolding(path);
      if (holder.empty()) {
        tried += "; no mount this process sees holds " + path;
        continue;
      }
      if (mount(nullptr, holder.c_str(), nullptr, MS_PRIVATE, nullptr) != 0) {
        tried += "; " + Failure(("the mount on " + holder + " private").c_str());
        continue;
      }
      if (const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
          mount("scratch", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        tried += "; " + Failure(("a tmpfs on " + path).c_str());
        continue;
      }
      folder_ = std::move(folder);
      return;
    }
    problem_ = "no scratch file system" + tried;
  }
  ~TScratchMount() {
    if (folder_) {
      umount2(folder_->path().toStdString().c_str(), MNT_DETACH);
    }
  }
  TScratchMount(const TScratchMount&) = delete;
  TScratchMount& operator=(const TScratchMount&) = delete;

  bool Ready() const { return folder_ != nullptr; }
  const std::string& Problem() const { return problem_; }
  QString FilePath(const QString& name) const { return folder_->filePath(name); }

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

  // Fills the disk up, then gives back `bytes` of the filler's: a file larger than that gets
  // part of its bytes written before the disk is full. True when the disk has that room left.
  bool LeaveRoom(const QString& name, qint64 bytes) {
    if (!FillUp(name)) {
      return false;
    }
    QFile filler(FilePath(name));
    return filler.size() >= bytes && filler.resize(filler.size() - bytes);
  }

  bool MakeReadOnly() {
    return mount(nullptr, folder_->path().toStdString().c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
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

  // The mount point of the mount that holds `path` as this process sees its mounts (the last of
  // those mounted on the deepest point above it), or "" when none it sees holds it.
  static std::string MountPointHolding(const std::string& path) {
    std::ifstream info("/proc/self/mountinfo");
    std::string best;
    bool found = false;
    for (std::string line; std::getline(info, line);) {
      std::istringstream fields(line);
      std::string id, parent, device, root, point;
      fields >> id >> parent >> device >> root >> point;
      point = Unescaped(point);
      const bool holds = point == "/" || path == point ||
                         (path.compare(0, point.size(), point) == 0 && path[point.size()] == '/');
      if (holds && (!found || point.size() >= best.size())) {
        best = point;
        found = true;
      }
    }
    return best;
  }

  // A mount point as mountinfo writes it, with "\040" for a space and the like.
  static std::string Unescaped(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 3 < text.size()) {
        plain += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        plain += text[i];
      }
    }
    return plain;
  }

  std::unique_ptr<QTemporaryDir> folder_;
  std::string problem_;
};

}  // namespace segregation::test
