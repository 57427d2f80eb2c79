#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "experiment.h"

namespace segregation {

enum class TRecordFormat { Csv, Jsonl };

// The lines a record file starts with: a line naming the sweep (a "#" comment in CSV, an object
// {"sweep": ...} in JSON lines), then in CSV the field names. `sweep` is the program, its version
// and the options that make the sweep again.
std::string RecordHeader(TRecordFormat format, bool series, std::string_view sweep);

// Appends the record of a whole run: agents, centres, threshold_eighths, threshold_percent, run,
// seed, stopped, steps, satisfied, unsatisfied, like_share, mean_centre_distance,
// like_share_step1.
void AppendRunRecord(std::string& out, TRecordFormat format, const TRunSettings& settings, int run,
                     const TRunRecord& record);

// Appends the record of one step: agents, centres, threshold_eighths, threshold_percent, run,
// seed, step, satisfied, unsatisfied, like_share, mean_centre_distance.
void AppendStepRecord(std::string& out, TRecordFormat format, const TRunSettings& settings, int run,
                      std::uint64_t seed, const TStepRecord& step);

}  // namespace segregation
