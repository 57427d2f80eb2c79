#include "run_data.h"

#include <QByteArray>
#include <QSaveFile>
#include <stdexcept>

namespace segregation {

void WriteWholeFile(const QString& path, const QByteArray& contents) {
  QSaveFile file(path);
  const auto fail = [&file, &path] {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw std::runtime_error(
        QStringLiteral("'%1' could not be written: %2").arg(path, reason).toStdString());
  };
  if (!file.open(QIODevice::WriteOnly)) {
    fail();
  }
  if (file.write(contents) != contents.size()) {
    fail();
  }
  if (!file.commit()) {
    fail();
  }
}

}  // namespace segregation
