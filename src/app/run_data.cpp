/*
 * Converts Qt's path and bytes for the overload taking standard types, and its error into a UTF-8
 * message.
 */
#include "run_data.h"

#include <QByteArray>
#include <QFile>
#include <stdexcept>
#include <string_view>

#include "whole_file.h"

namespace segregation {

void WriteWholeFile(const QString& path, const QByteArray& contents) {
  try {
    WriteWholeFile(QFile::encodeName(path).toStdString(),
                   std::string_view(contents.constData(), static_cast<std::size_t>(contents.size())));
  } catch (const TFileWriteError& error) {
    // Both places are filled in one arg call, so a "%2" inside the path stays as it is.
    throw std::runtime_error(QStringLiteral("'%1' could not be written: %2")
                                 .arg(path, QString::fromLocal8Bit(error.Reason().c_str()))
                                 .toStdString());
  }
}

}  // namespace segregation
