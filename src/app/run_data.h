#pragma once

#include <QString>

#include "run_export.h"

class QByteArray;

namespace segregation {

// Writes `contents` to the file at `path` whole or not at all, as the core's TWholeFile writes
// every file. Throws std::runtime_error with the window's message ("'PATH' could not be written:
// REASON") when it cannot: a full disk, a folder gone, no permission, or a path that is a folder,
// a device, a pipe or a socket; no file is left behind then, and a file of that name from before
// is left as it was.
void WriteWholeFile(const QString& path, const QByteArray& contents);

}  // namespace segregation
