#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sweep.h"

namespace segregation {

// The texts of a sweep's settings, read as the experiments runner takes its options and refused
// with its messages, by every front end that offers sweeps: the runner's command line, the
// window's and the page's experiment forms and the Python module.

// A text as messages show it: control characters (a line end, an escape, a zero byte) written
// as \xNN, so that a message is one line and shows the text exactly, whatever it holds.
std::string Shown(std::string_view text);

// A setting's text that a sweep does not accept. Its message names the option and the value.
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

// --agents: a list or range of agent counts from 0 to the cells of the grid.
std::vector<int> ReadAgents(std::string_view text);
// --threshold: a list or range of thresholds from 0 to 8 eighths.
std::vector<int> ReadThresholds(std::string_view text);
// --centres: "ten", "middle" or "both" as the centre modes of a sweep, in the sweep's order (ten
// first); any other text is taken as "ten", as the command line checks the word before.
std::vector<bool> CentresOf(std::string_view mode);
// A count from `least` to `most`, in plain decimal (--runs, --max-steps, --jobs).
int ReadCount(std::string_view option, std::string_view text, int least, int most);
// One seed from 0 to MaxSeed (--seed).
std::uint64_t ReadOneSeed(std::string_view option, std::string_view text);
// --shard K/N with 0 <= K < N.
TShard ReadShard(std::string_view text);

}  // namespace segregation
