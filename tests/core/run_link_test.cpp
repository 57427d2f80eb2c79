// A run's link: the settings and seed of a run in the part of the page's address after the '#',
// read by the page and by the window's seed dialog, and written for "Copy Link to This Run".
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "number_text.h"
#include "run_link.h"

namespace segregation {
namespace {

// One link with the settings it must give, the defaults included for the parts it leaves out.
struct TLinkCase {
  std::string Link;
  int Agents;
  int ThresholdEighths;
  bool TenCenters;
  // Empty when the link names no seed, which differs from 0, a seed a link may give.
  std::optional<std::uint64_t> Seed;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of TLinkCase; a
// failing case then shows its link.
void PrintTo(const TLinkCase& c, std::ostream* os) {
  *os << "'" << c.Link << "'";
}

class RunLinkReads : public ::testing::TestWithParam<TLinkCase> {};

TEST_P(RunLinkReads, GivesTheSettingsAndDefaultsForPartsLeftOut) {
  const TRunSettings settings = ReadRunLink(GetParam().Link);
  EXPECT_EQ(settings.Agents, GetParam().Agents);
  EXPECT_EQ(settings.ThresholdEighths, GetParam().ThresholdEighths);
  EXPECT_EQ(settings.TenCenters, GetParam().TenCenters);
  EXPECT_EQ(settings.Seed, GetParam().Seed);
}

// Text before a '#' is dropped, and an address without one gives all defaults. Empty parts between
// or after '&' are skipped. Percent codes are decoded before a value is read: %2412 becomes $12,
// which is hexadecimal for 18, and %2012 becomes 12 after a space. An agent count of -5 is raised
// to 0, not refused. The seed 9007199254740991 is the largest allowed, 2^53 - 1.
INSTANTIATE_TEST_SUITE_P(
    Links, RunLinkReads,
    ::testing::Values(
        TLinkCase{"agents=800&threshold=3&centres=ten&seed=123", 800, 3, true, 123},
        TLinkCase{"#agents=1400&threshold=5&centres=middle&seed=9007199254740991", 1400, 5, false,
                  9007199254740991u},
        TLinkCase{"http://127.0.0.1:8000/index.html#seed=7&centres=middle", 800, 3, false, 7},
        TLinkCase{"", 800, 3, true, std::nullopt}, TLinkCase{"#", 800, 3, true, std::nullopt},
        TLinkCase{"https://example.org/", 800, 3, true, std::nullopt},
        TLinkCase{"threshold=0", 800, 0, true, std::nullopt},
        TLinkCase{"threshold=8&", 800, 8, true, std::nullopt},
        TLinkCase{"&&agents=0", 0, 3, true, std::nullopt},
        TLinkCase{"agents=1600", 1600, 3, true, std::nullopt},
        // The count field's grammar, and what the window makes of a count below 0.
        TLinkCase{"agents=0x10", 16, 3, true, std::nullopt},
        TLinkCase{"agents=%2412", 18, 3, true, std::nullopt},
        TLinkCase{"agents=%2012", 12, 3, true, std::nullopt},
        TLinkCase{"agents=-5", 0, 3, true, std::nullopt},
        TLinkCase{"seed=%2017%20", 800, 3, true, 17}));

struct TRefusedCase {
  std::string Link;
  std::string Message;
};

void PrintTo(const TRefusedCase& c, std::ostream* os) {
  *os << "'" << c.Link << "'";
}

// A fixture of its own, because its cases carry a message where those of RunLinkReads carry
// settings.
class RunLinkRefuses : public ::testing::TestWithParam<TRefusedCase> {};

// Each bad part is refused with the message its control gives, or one naming the part.
TEST_P(RunLinkRefuses, ABadPartWithItsMessage) {
  // The message is compared, so the error is caught here by its base class, whichever type was
  // thrown. A link that reads without an error must fail the test too, hence the explicit failure
  // after the call.
  try {
    ReadRunLink(GetParam().Link);
    ADD_FAILURE() << "read without an error";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().Message);
  }
}

// Several values lie just past a limit: 1601 agents on 1600 cells, thresholds 9 and -1 around 0 to
// 8, and the seed 2^53. Unlike a negative agent count, a negative threshold or seed is refused.
// Messages quote the decoded value, so 3%2F8 appears as 3/8. Centre modes must match in case, and
// a repeated part is an error instead of the last one winning. A part with an unknown name or
// without '=' is quoted whole.
INSTANTIATE_TEST_SUITE_P(
    Links, RunLinkRefuses,
    ::testing::Values(
        TRefusedCase{"agents=abc&seed=1", "'abc' is not a valid integer value"},
        TRefusedCase{"agents=", "'' is not a valid integer value"},
        TRefusedCase{"agents=1601", "'1601' agents do not fit on the 1600 cells"},
        TRefusedCase{"threshold=9",
                     "'9' is not a valid threshold: give a whole number of eighths from 0 to 8"},
        TRefusedCase{"threshold=-1",
                     "'-1' is not a valid threshold: give a whole number of eighths from 0 to 8"},
        TRefusedCase{"threshold=3%2F8",
                     "'3/8' is not a valid threshold: give a whole number of eighths from 0 to 8"},
        TRefusedCase{"centres=both", "'both' is not a valid centre mode: give ten or middle"},
        TRefusedCase{"centres=Ten", "'Ten' is not a valid centre mode: give ten or middle"},
        TRefusedCase{"seed=9007199254740992",
                     "'9007199254740992' is not a valid seed: give a whole number from 0 to "
                     "9007199254740991"},
        TRefusedCase{"seed=-1",
                     "'-1' is not a valid seed: give a whole number from 0 to 9007199254740991"},
        TRefusedCase{"seed=1&seed=2", "the link gives seed twice"},
        TRefusedCase{"agent=400",
                     "'agent=400' is not a part of a run's link: give agents, threshold, centres "
                     "or seed, as in agents=800&threshold=3&centres=ten&seed=123"},
        TRefusedCase{"agents",
                     "'agents' is not a part of a run's link: give agents, threshold, centres "
                     "or seed, as in agents=800&threshold=3&centres=ten&seed=123"}));

// The cases above compare messages only; this one fixes the types. Text that is no integer, such
// as 8x, throws TConversionError, while a readable count that does not fit, such as 2000, throws
// TSettingsError like a bad centre mode.
TEST(RunLinkReads, AnAgentCountThatIsNotAnIntegerIsTheCountFieldsConversionError) {
  EXPECT_THROW(ReadRunLink("agents=8x"), TConversionError);
  EXPECT_THROW(ReadRunLink("agents=2000"), TSettingsError);
  EXPECT_THROW(ReadRunLink("centres=x"), TSettingsError);
}

// All three settings differ from their defaults, so a part lost in writing or reading would come
// back as 800, 3 or ten and fail.
TEST(RunLinkText, ReadsBackAsTheRunItWasWrittenFor) {
  TRunSettings settings;
  settings.Agents = 1400;
  settings.ThresholdEighths = 6;
  settings.TenCenters = false;
  const std::string link = RunLinkText(settings, 9007199254740991u);
  EXPECT_EQ(link, "agents=1400&threshold=6&centres=middle&seed=9007199254740991");
  // RunLinkText writes no '#', so the test adds it as it would stand in an address.
  const TRunSettings read = ReadRunLink("#" + link);
  EXPECT_EQ(read.Agents, 1400);
  EXPECT_EQ(read.ThresholdEighths, 6);
  EXPECT_FALSE(read.TenCenters);
  EXPECT_EQ(read.Seed, 9007199254740991u);
  // Parts at their default values are written out too, so the link names the whole run.
  EXPECT_EQ(RunLinkText(TRunSettings{}, 123), "agents=800&threshold=3&centres=ten&seed=123");
}

// The texts taken for links hold a '#' or a '=', and the others hold neither. A lone '#' counts as
// a link, and ReadRunLink gives the defaults for it.
TEST(RunLinkText, IsToldFromASeedPastedInItsPlace) {
  EXPECT_TRUE(IsRunLink("agents=800&seed=1"));
  EXPECT_TRUE(IsRunLink("http://127.0.0.1:8000/#seed=1"));
  EXPECT_TRUE(IsRunLink("#"));
  EXPECT_FALSE(IsRunLink(" 12345 "));
  EXPECT_FALSE(IsRunLink("abc"));
}

}  // namespace
}  // namespace segregation
