#include "run_data.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace segregation {

void WriteWholeFile(const QString& path, const std::function<void(QIODevice&)>& write) {
  const auto refuse = [&path](const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("'%1' could not be written: %2").arg(path, reason).toStdString());
  };
  // Only a regular file is replaced: a temporary file renamed over a device such as /dev/full or
  // /dev/null, a pipe or a socket would put an ordinary file in its place.
  const QFileInfo existing(path);
  if (existing.isDir()) {
    refuse(QStringLiteral("it is a folder"));
  }
  if (existing.exists() && !existing.isFile()) {
    refuse(QStringLiteral("it is not a regular file"));
  }
  QSaveFile file(path);
  const auto fail = [&file, &refuse] {
    const QString reason = file.errorString();
    file.cancelWriting();
    refuse(reason);
  };
  if (!file.open(QIODevice::WriteOnly)) {
    fail();
  }
  write(file);
  // Written bytes wait in the file's buffer, and a full disk may refuse them only when they are
  // handed on, or only when they are made to stay: QSaveFile's commit() reports neither (it
  // would rename a short file into place), so both are checked here first.
  if (file.error() != QFileDevice::NoError || !file.flush()) {
    fail();
  }
  if (fsync(file.handle()) != 0) {
    const int error = errno;
    file.cancelWriting();
    refuse(QString::fromLocal8Bit(std::strerror(error)));
  }
  if (!file.commit()) {
    fail();
  }
}

void WriteWholeFile(const QString& path, const QByteArray& contents) {
  WriteWholeFile(path, [&contents](QIODevice& file) { file.write(contents); });
}

}  // namespace segregation
