// The form's texts read into a run's settings, with the messages every front end shows.
#include <gtest/gtest.h>

#include <string>

#include "number_text.h"
#include "run.h"

namespace segregation {
namespace {

// One count field text and the agent count that must come out of it. Cases stay within the 1600
// cells, because a larger count is refused.
struct TCountCase {
  const char* Typed;
  int Agents;
};

// The count as the form has always read it: its integer grammar, and a count below 0 makes an
// empty population.
TEST(FormTexts, TheCountAsTheFormReadsIt) {
  // Both "0x" and "$" mark hexadecimal, so "$1F" is 16 + 15 = 31, and a leading blank is skipped.
  // The last text is the lowest 32-bit integer: it still parses, and then becomes 0 like "-5".
  const TCountCase cases[] = {{"800", 800}, {"0", 0},    {"1600", 1600}, {"0x10", 16},
                              {"$1F", 31},  {" 12", 12}, {"-5", 0},      {"-2147483648", 0}};
  for (const TCountCase& tested : cases) {
    const TRunSettings settings = SettingsFromForm(tested.Typed, false, 5, StandardCellCount);
    EXPECT_EQ(settings.Agents, tested.Agents) << tested.Typed;
    EXPECT_FALSE(settings.TenCenters);
    EXPECT_EQ(settings.ThresholdEighths, 5);
    EXPECT_FALSE(settings.Seed);
  }
}

struct TRefusal {
  const char* Typed;
  const char* Message;
};

TEST(FormTexts, ARefusedCountGivesTheFormsMessage) {
  // The first three fail as integers, 2147483648 being one past the largest 32-bit value. The last
  // two parse but exceed the cells: 0x641 is 1024 + 512 + 64 + 1 = 1601. The message quotes the
  // text as typed, not its value.
  const TRefusal cases[] = {{"12x", "'12x' is not a valid integer value"},
                            {"", "'' is not a valid integer value"},
                            {"2147483648", "'2147483648' is not a valid integer value"},
                            {"1601", "'1601' agents do not fit on the 1600 cells"},
                            {"0x641", "'0x641' agents do not fit on the 1600 cells"}};
  for (const TRefusal& tested : cases) {
    try {
      SettingsFromForm(tested.Typed, true, 3, StandardCellCount);
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining texts are
      // still tried.
      ADD_FAILURE() << "'" << tested.Typed << "' was taken";
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), tested.Message);
    }
  }
}

TEST(FormTexts, ASeedAsTypedOrItsRefusal) {
  EXPECT_EQ(SeedFromText("0"), 0u);
  // Surrounding white space is accepted, and the largest seed, 2^53 - 1, is itself allowed.
  EXPECT_EQ(SeedFromText(" 9007199254740991\n"), MaxSeed);
  // The first is one past the largest seed. "0x10" is refused here although the agent count takes
  // it: seeds are decimal only.
  for (const char* typed : {"9007199254740992", "-1", "12x", "", "0x10"}) {
    try {
      SeedFromText(typed);
      ADD_FAILURE() << "'" << typed << "' was taken";
    } catch (const TSettingsError& error) {
      EXPECT_EQ(std::string(error.what()), "'" + std::string(typed) +
                                               "' is not a valid seed: give a whole number from 0 "
                                               "to 9007199254740991");
    }
  }
}

TEST(FormTexts, TheThresholdInPercentAsTheLabelShowsIt) {
  // Indexed by eighths, each worth 12.5 percent: entry 3 is 37.5. Whole percentages carry no
  // decimal part.
  const char* const shown[] = {"0", "12.5", "25", "37.5", "50", "62.5", "75", "87.5", "100"};
  for (int eighths = 0; eighths <= 8; ++eighths) {
    EXPECT_EQ(ThresholdPercentText(eighths), shown[eighths]);
  }
  // The second argument replaces the decimal point.
  EXPECT_EQ(ThresholdPercentText(3, ","), "37,5");
}

}  // namespace
}  // namespace segregation
