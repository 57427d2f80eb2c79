#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records.h"
#include "sweep.h"
#include "sweep_settings.h"

namespace segregation {

// What segregation-batch is asked to do when it makes a sweep.
struct TBatchOptions {
  TSweepSpec Sweep;
  bool SeedGiven = false;  // otherwise Sweep.Seed comes from the clock
  TShard Shard;
  int Jobs = 1;
  std::string Out;  // empty: standard output
  TRecordFormat Format = TRecordFormat::Csv;
  std::string Plot;  // empty: no figure
  bool Quiet = false;
};

// What segregation-batch merge is asked to do.
struct TMergeOptions {
  std::vector<std::string> Inputs;
  std::string Out;  // empty: standard output
};

// --help or --version: the text to print on standard output before leaving with status 0.
struct TInformation {
  std::string Text;
};

using TCommand = std::variant<TBatchOptions, TMergeOptions, TInformation>;

// Reads the command line. Throws TOptionError, with a one-line message, for anything it does not
// accept. `clockSeed` gives the sweep's seed when --seed is not given.
TCommand ParseCommandLine(int argc, const char* const* argv, std::uint64_t clockSeed,
                          int defaultJobs);

// Reads the options of a sweep as a record file's first line holds them ("--agents 800 ...", as
// TSweepSpec::OptionsText writes them, words apart by one space). Throws TOptionError for a text
// that the command line refuses, that holds anything but a sweep's settings, or that is not
// written as OptionsText writes it.
TBatchOptions ParseSweepOptions(std::string_view text);

}  // namespace segregation
