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

namespace segregation {

// A text as messages show it: control characters (a line end, an escape, a zero byte) written
// as \xNN, so that a message is one line and shows the text exactly, whatever it holds.
std::string Shown(std::string_view text);

// A value the command line does not accept. Its message names the option and the value.
class TOptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  TOptionError(std::string_view option, std::string_view value, std::string_view reason);
};

// Reads "200", "200,800,1400" or "200:1600:200" (first:last[:step], step 1 when left out, last
// included when a step lands on it). The values come back ascending, each once. Throws
// TOptionError for an empty or malformed list or range, or a value beyond 32 bits.
std::vector<int> ParseIntegerList(std::string_view option, std::string_view text);
// Reads seeds as a comma list ("5", "5,9,12"), each as ReadSeed reads it. The seeds come back
// ascending, each once. Throws TOptionError for an empty or malformed list or a seed out of range.
std::vector<std::uint64_t> ParseSeedList(std::string_view option, std::string_view text);
// The shortest text ParseIntegerList reads back as these values (ascending, each once):
// "first:last:step" for three or more evenly spaced values, a comma list otherwise.
std::string IntegerListText(const std::vector<int>& values);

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

// The program's name and version, as --version and the records' first line give them.
std::string ProgramVersion();

}  // namespace segregation
