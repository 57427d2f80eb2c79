/*
 * Guards the way from typed text to the settings of a run. The text functions read and convert the
 * form's input, and the check functions hold finished settings to their ranges. Both report a
 * value out of range as TSettingsError with the value in the message.
 */
#include "run.h"

#include <string>

#include "number_text.h"

namespace segregation {

void CheckThreshold(int eighths) {
  if (eighths < 0 || eighths > 8) {
    throw TSettingsError("threshold " + IntToStr(eighths) + "/8 is outside 0/8 to 8/8");
  }
}

// The first failing check decides the message. A missing seed passes, and nothing is altered, so a
// caller can check before it changes its own state.
void CheckSettings(const TRunSettings& settings, int cellCount) {
  if (settings.Agents < 0) {
    throw TSettingsError("an agent count of " + IntToStr(settings.Agents) + " is below 0");
  }
  if (settings.Agents > cellCount) {
    throw TSettingsError("'" + IntToStr(settings.Agents) + "' agents do not fit on the " +
                         IntToStr(cellCount) + " cells");
  }
  CheckThreshold(settings.ThresholdEighths);
  if (settings.Seed && *settings.Seed > MaxSeed) {
    throw TSettingsError("seed " + std::to_string(*settings.Seed) + " is above " +
                         std::to_string(MaxSeed));
  }
}

int AgentCountFromText(std::string_view text, int cellCount) {
  const int count = StrToInt(text);
  // Only the upper limit is tested: on 1600 cells, 1601 throws while -5 is returned.
  if (count > cellCount) {
    throw TSettingsError("'" + std::string(text) + "' agents do not fit on the " +
                         IntToStr(cellCount) + " cells");
  }
  return count;
}

TRunSettings SettingsFromForm(std::string_view countText, bool tenCenters, int thresholdEighths,
                              int cellCount) {
  TRunSettings settings;
  // Below 0, an empty population, as the form has always made of it.
  const int count = AgentCountFromText(countText, cellCount);
  // A typed -5 becomes 0 here, whereas CheckSettings() would refuse it. The threshold is passed on
  // unchecked, to be tested by CheckSettings() when the run is made.
  settings.Agents = count < 0 ? 0 : count;
  settings.TenCenters = tenCenters;
  settings.ThresholdEighths = thresholdEighths;
  return settings;
}

std::uint64_t SeedFromText(std::string_view text) {
  const std::optional<std::uint64_t> seed = ReadSeed(text);
  if (!seed) {
    throw TSettingsError("'" + std::string(text) +
                         "' is not a valid seed: give a whole number from 0 to " +
                         std::to_string(MaxSeed));
  }
  return *seed;
}

std::string ThresholdPercentText(int eighths, std::string_view decimalPoint) {
  // 3 eighths are 12.5 * 3 = 37.5; no range check is made here.
  return FloatToStr(TRunSettings::ThresholdPercentOf(eighths), decimalPoint);
}

}  // namespace segregation
