#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run.h"

namespace segregation {

// The steps of a run as comma-separated values, as every front end exports them: comment lines
// ("# ") with the run's settings and seed, the unit of the centre distance, and the step the
// records were cut at if they were; then a header line and one line per step, in the field names
// and number texts of the experiments' per-step records.
std::string RunDataText(const TRunSettings& settings, std::uint64_t seed,
                        const std::vector<TStepRecord>& steps, bool cut);

}  // namespace segregation
