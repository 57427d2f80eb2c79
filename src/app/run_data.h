#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "experiment.h"

class QByteArray;

namespace segregation {

// The steps of a run as comma-separated values: comment lines ("# ") with the run's settings and
// seed, and with the step the records were cut at if they were; then a header line and one line
// per step, in the field names and number texts of the experiments' per-step records.
std::string RunDataText(const TRunSettings& settings, std::uint64_t seed,
                        const std::vector<TStepRecord>& steps, bool cut);

// Writes `contents` to the file at `path`: to a temporary file beside it first, renamed to `path`
// once complete. Throws std::runtime_error with the reason when the file cannot be written; no
// file is left behind then.
void WriteWholeFile(const QString& path, const QByteArray& contents);

}  // namespace segregation
