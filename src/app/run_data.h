#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "run_export.h"

class QByteArray;
class QIODevice;

namespace segregation {

// Writes the file at `path` whole or not at all: `write` writes its contents to a temporary file
// beside it, which is renamed to `path` once complete. Throws std::runtime_error with the reason
// when the file cannot be written (a full disk, a folder gone while writing, no permission, or a
// path that is a folder, device, pipe or socket rather than a file); no file is left behind then,
// and a file of that name from before is left as it was.
void WriteWholeFile(const QString& path, const std::function<void(QIODevice&)>& write);
void WriteWholeFile(const QString& path, const QByteArray& contents);

}  // namespace segregation
