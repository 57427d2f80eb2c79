/*
 * Turns the settings and seed of a run into the text of a link, and such a text back into
 * settings. Reading narrows the address to what follows its '#', then takes one name=value part
 * after another, undoes the escapes and hands the value to the reader of that setting. What no
 * part names keeps the default of TRunSettings. A part that cannot be read ends the reading with
 * an exception, so half-filled settings are not returned.
 */
#include "run_link.h"

#include <algorithm>
#include <array>
#include <optional>

#include "number_text.h"

namespace segregation {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// An address's part with its %XX escapes undone; a '%' not followed by two hexadecimal digits
// stays as it is.
std::string Unescaped(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: in "a%2" the '%' at 1 fails 1 + 2 < 3 and is copied as
    // it is. What an escape gives is not looked at again, so "%2541" becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      plain.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      plain.push_back(text[i]);
    }
  }
  return plain;
}

// The parts of a link, in the order ReadRunLink checks that each comes at most once.
constexpr std::array<std::string_view, 4> PartNames{"agents", "threshold", "centres", "seed"};

}  // namespace

bool IsRunLink(std::string_view text) {
  return text.find_first_of("#=") != std::string_view::npos;
}

TRunSettings ReadRunLink(std::string_view link, int cellCount) {
  // The '#' is looked for first, so an address that has one keeps its part. Text with neither '#'
  // nor "://" is taken as the parts alone.
  if (const auto hash = link.find('#'); hash != std::string_view::npos) {
    link.remove_prefix(hash + 1);
  } else if (link.find("://") != std::string_view::npos) {
    link = {};  // an address without a run in it
  }
  TRunSettings settings;
  std::array<bool, PartNames.size()> given{};
  while (!link.empty()) {
    const std::string_view part = link.substr(0, link.find('&'));
    // The last part has no '&' after it: for "seed=5" part.size() + 1 is 7 but only 6 characters
    // are left, and removing more than there are is undefined.
    link.remove_prefix(std::min(link.size(), part.size() + 1));
    if (part.empty()) {
      continue;  // "a&&b", or an '&' at the end
    }
    // The part is split before its escapes are undone, so an escaped '&' or '=' stays inside its
    // value. Without an '=' the whole part becomes the name, and the check below has to throw
    // before equals + 1 is used, since npos + 1 wraps to 0.
    const auto equals = part.find('=');
    const std::string name = Unescaped(part.substr(0, equals));
    const auto known = std::find(PartNames.begin(), PartNames.end(), name);
    if (equals == std::string_view::npos || known == PartNames.end()) {
      throw TSettingsError("'" + Unescaped(part) +
                           "' is not a part of a run's link: give agents, threshold, centres or "
                           "seed, as in agents=800&threshold=3&centres=ten&seed=123");
    }
    auto& seen = given[static_cast<std::size_t>(known - PartNames.begin())];
    if (seen) {
      throw TSettingsError("the link gives " + name + " twice");
    }
    seen = true;
    const std::string value = Unescaped(part.substr(equals + 1));
    if (name == "agents") {
      // Below 0, an empty population, as in the window.
      settings.Agents = std::max(AgentCountFromText(value, cellCount), 0);
    } else if (name == "threshold") {
      const auto eighths = ReadWholeNumber(value, 0, 8);
      if (!eighths) {
        throw TSettingsError("'" + value +
                             "' is not a valid threshold: give a whole number of eighths from 0 "
                             "to 8");
      }
      settings.ThresholdEighths = static_cast<int>(*eighths);
    } else if (name == "centres") {
      if (value != "ten" && value != "middle") {
        throw TSettingsError("'" + value + "' is not a valid centre mode: give ten or middle");
      }
      settings.TenCenters = value == "ten";
    } else {
      // Only seed is left here, as the search in PartNames has refused other names. A name added
      // to PartNames needs a branch of its own, or its value would be read as a seed.
      settings.Seed = SeedFromText(value);
    }
  }
  return settings;
}

// settings.Seed is not looked at: the caller passes the seed the run really has, also when the
// settings left it open.
std::string RunLinkText(const TRunSettings& settings, std::uint64_t seed) {
  return "agents=" + IntToStr(settings.Agents) +
         "&threshold=" + IntToStr(settings.ThresholdEighths) +
         "&centres=" + (settings.TenCenters ? "ten" : "middle") + "&seed=" + std::to_string(seed);
}

}  // namespace segregation
