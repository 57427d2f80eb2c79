#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace segregation {

// The grid every front end runs: 40 x 40 cells, as the window's 404-pixel drawing panel makes it.
inline constexpr int StandardColumns = 40;
inline constexpr int StandardRows = 40;
inline constexpr int StandardCellCount = StandardColumns * StandardRows;

// Seeds have 53 bits, so that a spreadsheet or a JSON reader that takes numbers as doubles keeps
// them exact: 0 to MaxSeed.
inline constexpr std::uint64_t MaxSeed = (std::uint64_t{1} << 53) - 1;

// A setting a run cannot be made with. The message names the setting and the value.
class TSettingsError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// What a run is made from: its population, its threshold, its centres and, where one is given,
// its seed. The defaults are the window's at start.
struct TRunSettings {
  int Agents = 800;                   // 0 up to the number of cells
  bool TenCenters = true;             // ten random centres; otherwise the middle cell alone
  int ThresholdEighths = 3;           // 0 to 8: satisfied above 12.5 % times this
  std::optional<std::uint64_t> Seed;  // none: the world's random source gives one

  // The threshold in percent, as the census compares like shares with it.
  double ThresholdPercent() const { return ThresholdPercentOf(ThresholdEighths); }
  static constexpr double ThresholdPercentOf(int eighths) { return 12.5 * eighths; }
};

// Throws TSettingsError for the first setting a run on a grid of `cellCount` cells cannot have:
// an agent count below 0 or above the cells, a threshold outside 0 to 8 eighths, a seed above
// MaxSeed.
void CheckSettings(const TRunSettings& settings, int cellCount);
// The same for a threshold alone.
void CheckThreshold(int eighths);

// What a step leaves, as a front end shows or writes it: the step, the agents the step's
// relocation found satisfied and unsatisfied, and the measures of its census.
struct TStepRecord {
  int Step = 0;
  int Satisfied = 0;
  int Unsatisfied = 0;
  double LikeShare = 0;  // of all occupied neighbour cells the agents see, their own kind's, in %
  double MeanCenterDistance = 0;  // of the agents' cells to their nearest centre, in cells
  int ThresholdEighths = 0;       // the threshold the step's census judged by
};

// The agent count as the window's count field holds it: the integer grammar of StrToInt (its
// TConversionError for a text that is not an integer), then TSettingsError when the count does not
// fit on `cellCount` cells. A count below 0 comes back as it is: the window makes an empty
// population of it.
int AgentCountFromText(std::string_view text, int cellCount);

// The settings of a new run as the form gives them: the agent count as typed, read by
// AgentCountFromText with its messages, a count below 0 making an empty population; the centre
// mode; the threshold. No seed: the caller gives one or leaves it to the clock.
TRunSettings SettingsFromForm(std::string_view countText, bool tenCenters, int thresholdEighths,
                              int cellCount);

// A seed typed for a run, as ReadSeed reads it; TSettingsError otherwise ("'12x' is not a valid
// seed: give a whole number from 0 to 9007199254740991").
std::uint64_t SeedFromText(std::string_view text);

// The threshold in percent as the form's label shows it ("37.5"), with the decimal point given.
std::string ThresholdPercentText(int eighths, std::string_view decimalPoint = ".");

}  // namespace segregation
