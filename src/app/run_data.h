#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "run_export.h"

class QByteArray;

namespace segregation {

// Writes `contents` to the file at `path`: to a temporary file beside it first, renamed to `path`
// once complete. Throws std::runtime_error with the reason when the file cannot be written; no
// file is left behind then.
void WriteWholeFile(const QString& path, const QByteArray& contents);

}  // namespace segregation
