/*
 * Reads the text of a sweep's options into checked values, and writes lists of integers back as
 * text. The list readers return their values ascending and without repeats, and the checks for
 * agents and thresholds rely on that by looking at the ends of the list alone. Text that is
 * refused leaves as a TOptionError, which puts the option, the value and the reason into one
 * message.
 */
#include "sweep_settings.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "number_text.h"
#include "run.h"

namespace segregation {

std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 on would be negative and pass for a control
    // character; as unsigned it is kept, so UTF-8 text stays readable. A line break, 0x0A, is
    // shown as \x0A from its halves 0 and 10.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      constexpr char digits[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += digits[byte >> 4];
      shown += digits[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

TOptionError::TOptionError(std::string_view option, std::string_view value, std::string_view reason)
    : std::runtime_error(std::string(option) + " '" + Shown(value) + "': " + std::string(reason)) {}

namespace {

constexpr std::int64_t MostValuesInAList = 1'000'000;

}  // namespace

std::vector<int> ParseIntegerList(std::string_view option, std::string_view text) {
  std::vector<int> values;
  if (text.empty()) {
    throw TOptionError(option, text, "an empty list");
  }
  std::size_t start = 0;
  // The loop also runs with start at the very end, so "1," has a second, empty item instead of the
  // comma passing unnoticed. After the last item start is size() + 1, which ends it.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    start = comma + 1;
    // The bounds are kept in 64 bits, so last - first and value += step cannot overflow even for a
    // range over all of int.
    std::vector<std::int64_t> bounds;
    std::size_t from = 0;
    while (from <= item.size()) {
      const std::size_t colon = std::min(item.find(':', from), item.size());
      const auto value =
          ReadWholeNumber(item.substr(from, colon - from), std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::max());
      if (!value) {
        throw TOptionError(option, text,
                           "expected whole numbers, as a list (1,2,5) or a range (first:last or "
                           "first:last:step)");
      }
      bounds.push_back(*value);
      from = colon + 1;
    }
    if (bounds.size() > 3) {
      throw TOptionError(option, text, "a range is first:last or first:last:step");
    }
    const std::int64_t first = bounds.front();
    // A number alone is a range from itself to itself, so "5" takes the same path as "5:5:1".
    const std::int64_t last = bounds.size() > 1 ? bounds[1] : first;
    const std::int64_t step = bounds.size() > 2 ? bounds[2] : 1;
    if (step < 1) {
      throw TOptionError(option, text, "a range's step must be 1 or more");
    }
    if (last < first) {
      throw TOptionError(option, text, "an empty range (its last value is below its first)");
    }
    // Counted before the values are made, so a huge range is refused without using memory: 0:10:4
    // has 10 / 4 + 1 = 3 values, 0, 4 and 8. Repeats count here, as they are removed only after
    // the loop.
    if ((last - first) / step + 1 + static_cast<std::int64_t>(values.size()) > MostValuesInAList) {
      throw TOptionError(option, text, "too many values");
    }
    for (std::int64_t value = first; value <= last; value += step) {
      values.push_back(static_cast<int>(value));
    }
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// Expects ascending values without repeats, as ParseIntegerList returns them, and gives text that
// reads back as the same list. 100, 200, 300 become "100:300:100", 1, 2, 3 become "1:3", and 1, 2,
// 5 have uneven steps and stay "1,2,5". Two values are written as a list.
std::string IntegerListText(const std::vector<int>& values) {
  std::string text;
  if (values.size() >= 3) {
    const int step = values[1] - values[0];
    bool even = true;
    for (std::size_t i = 2; i < values.size() && even; ++i) {
      even = values[i] - values[i - 1] == step;
    }
    if (even) {
      text = IntToStr(values.front()) + ":" + IntToStr(values.back());
      return step == 1 ? text : text + ":" + IntToStr(step);
    }
  }
  for (const int value : values) {
    text += (text.empty() ? "" : ",") + IntToStr(value);
  }
  return text;
}

// Each item goes whole to ReadSeed, so there are no ranges here. Sorting makes the order in which
// the seeds were typed irrelevant to the runs.
std::vector<std::uint64_t> ParseSeedList(std::string_view option, std::string_view text) {
  std::vector<std::uint64_t> seeds;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const auto seed = ReadSeed(text.substr(start, comma - start));
    if (!seed) {
      throw TOptionError(
          option, text,
          "expected seeds from 0 to " + std::to_string(LargestSeed) + ", one or a list (5,9,12)");
    }
    if (static_cast<std::int64_t>(seeds.size()) >= MostValuesInAList) {
      throw TOptionError(option, text, "too many values");
    }
    seeds.push_back(*seed);
    start = comma + 1;
  }
  std::sort(seeds.begin(), seeds.end());
  seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
  return seeds;
}

namespace {

// The window's own refusal of an agent count that does not fit on its grid, if it refuses.
std::optional<std::string> AgentCountRefusal(int agents) {
  try {
    // Only the agent count differs from the defaults, so a refusal is about that count. Its text
    // is returned instead of thrown so that ReadAgents can add the option and the value.
    TRunSettings settings;
    settings.Agents = agents;
    CheckSettings(settings, StandardCellCount);
  } catch (const TSettingsError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

}  // namespace

std::vector<int> ReadAgents(std::string_view text) {
  const std::vector<int> agents = ParseIntegerList("--agents", text);
  // front() is valid because ParseIntegerList throws for an empty text and takes at least one
  // value from each item.
  if (agents.front() < 0) {
    throw TOptionError("--agents", text, "an agent count is 0 or more");
  }
  // The list is ascending: where the largest count fits on the grid, every count does.
  if (const auto refusal = AgentCountRefusal(agents.back())) {
    throw TOptionError("--agents", text, *refusal);
  }
  return agents;
}

std::vector<int> ReadThresholds(std::string_view text) {
  const std::vector<int> eighths = ParseIntegerList("--threshold", text);
  if (eighths.front() < 0 || eighths.back() > 8) {
    throw TOptionError("--threshold", text, "a threshold is 0 to 8 eighths");
  }
  return eighths;
}

// The order ten, then middle is the order in which TSweepSpec::Settings goes through the modes.
// Any text other than middle and both gives ten, without an error.
std::vector<bool> CentresOf(std::string_view mode) {
  if (mode == "middle") {
    return {false};
  }
  if (mode == "both") {
    return {true, false};
  }
  return {true};
}

int ReadCount(std::string_view option, std::string_view text, int least, int most) {
  // A first reading without limits tells text that is no whole number from a number out of range,
  // so that each gets its own message.
  if (!ReadWholeNumber(text)) {
    throw TOptionError(option, text, "not a whole number");
  }
  const auto value = ReadWholeNumber(text, least, most);
  if (!value) {
    // "or more" is used when there is no real upper limit and the number is merely too small: with
    // least 1 and most the largest int, 0 gives "must be 1 or more", while 3000000000 gets the
    // message with both limits.
    throw TOptionError(option, text,
                       most == std::numeric_limits<int>::max() && ReadWholeNumber(text, 0, most)
                           ? "must be " + IntToStr(least) + " or more"
                           : "must be from " + IntToStr(least) + " to " + IntToStr(most));
  }
  return static_cast<int>(*value);
}

std::uint64_t ReadOneSeed(std::string_view option, std::string_view text) {
  const auto seed = ReadSeed(text);
  if (!seed) {
    throw TOptionError(option, text,
                       "expected a whole number from 0 to " + std::to_string(LargestSeed));
  }
  return *seed;
}

TShard ReadShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  // The count is read first because it limits the index: "3/4" allows 0 to 3 and passes, "4/4" is
  // refused. Without a slash there is no count, and so no index is read.
  const auto count =
      slash == std::string_view::npos
          ? std::nullopt
          : ReadWholeNumber(text.substr(slash + 1), 1, std::numeric_limits<int>::max());
  const auto index = count ? ReadWholeNumber(text.substr(0, slash), 0, *count - 1) : std::nullopt;
  if (!index || !count) {
    throw TOptionError("--shard", text, "expected K/N with 0 <= K < N");
  }
  return {static_cast<int>(*index), static_cast<int>(*count)};
}

}  // namespace segregation
