// Whole numbers and seeds as texts: the plain decimal the runner's options and records use, and
// the seed a person types or pastes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "number_text.h"

namespace segregation {
namespace {

// Tables pair a text with the number it must read as, or with nullopt where the reader must refuse
// it, and run each pair through ReadWholeNumber or ReadSeed as a test of its own. The two grammars
// differ: whole numbers may have a minus sign but no blanks around them, while seeds may have
// blanks around them but no sign. Plain tests then check the bounds a caller passes and that
// LargestSeed survives a trip through a double.
struct TWholeCase {
  std::string Text;
  std::optional<std::int64_t> Value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TWholeCase. The quotes keep blanks visible in a failure: " 1" shows as ' 1'.
void PrintTo(const TWholeCase& c, std::ostream* os) {
  *os << "'" << c.Text << "'";
}

class WholeNumberText : public ::testing::TestWithParam<TWholeCase> {};

TEST_P(WholeNumberText, IsPlainDecimalAlone) {
  EXPECT_EQ(ReadWholeNumber(GetParam().Text), GetParam().Value);
}

// The 64-bit limits pass and the next value beyond each is refused. 18446744073709551616 is 2^64,
// which would wrap to 0 in unchecked 64-bit arithmetic. The last text needs its explicit length 2:
// built from the pointer alone it would end at the NUL and read as 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeNumberText,
    ::testing::Values(TWholeCase{"0", 0}, TWholeCase{"-0", 0}, TWholeCase{"007", 7},
                      TWholeCase{"-42", -42}, TWholeCase{"9223372036854775807", INT64_MAX},
                      TWholeCase{"-9223372036854775808", INT64_MIN},
                      TWholeCase{"9223372036854775808", std::nullopt},
                      TWholeCase{"-9223372036854775809", std::nullopt},
                      TWholeCase{"18446744073709551616", std::nullopt},
                      TWholeCase{"99999999999999999999999", std::nullopt},
                      TWholeCase{"", std::nullopt}, TWholeCase{"-", std::nullopt},
                      TWholeCase{"+1", std::nullopt}, TWholeCase{" 1", std::nullopt},
                      TWholeCase{"1 ", std::nullopt}, TWholeCase{"0x10", std::nullopt},
                      TWholeCase{"$10", std::nullopt}, TWholeCase{"1e3", std::nullopt},
                      TWholeCase{"1.0", std::nullopt}, TWholeCase{"--1", std::nullopt},
                      TWholeCase{"\xD9\xA1", std::nullopt},
                      TWholeCase{std::string("1\0", 2), std::nullopt}));

// Both bounds are inclusive, so 5 passes in 5 to 5. A value outside gives nullopt and is not
// clamped: 4 does not become 5.
TEST(WholeNumberText, KeepsWithinItsBounds) {
  EXPECT_EQ(ReadWholeNumber("5", 5, 5), 5);
  EXPECT_EQ(ReadWholeNumber("4", 5, 9), std::nullopt);
  EXPECT_EQ(ReadWholeNumber("10", 5, 9), std::nullopt);
  EXPECT_EQ(ReadWholeNumber("-1", 0, 9), std::nullopt);
}

struct TSeedCase {
  std::string Text;
  std::optional<std::uint64_t> Seed;
};

void PrintTo(const TSeedCase& c, std::ostream* os) {
  *os << "'" << c.Text << "'";
}

class SeedText : public ::testing::TestWithParam<TSeedCase> {};

// Seeds have 53 bits, so that spreadsheets and JSON readers keep them exact.
TEST_P(SeedText, IsDecimalFromZeroTo53Bits) {
  EXPECT_EQ(ReadSeed(GetParam().Text), GetParam().Seed);
}

// The limit is on the value, not on the digits: 2^53 - 1 passes even with three leading zeros, and
// 2^53 is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, SeedText,
    ::testing::Values(TSeedCase{"0", 0}, TSeedCase{"2026", 2026},
                      TSeedCase{"9007199254740991", 9007199254740991u}, TSeedCase{"  17\t", 17},
                      TSeedCase{"17\n", 17}, TSeedCase{"\r\n 17 \r\n", 17},
                      TSeedCase{"0009007199254740991", 9007199254740991u},
                      TSeedCase{"9007199254740992", std::nullopt},
                      TSeedCase{"18446744073709551615", std::nullopt},
                      TSeedCase{"18446744073709551616", std::nullopt},
                      TSeedCase{"1797436229909008759", std::nullopt}, TSeedCase{"-1", std::nullopt},
                      TSeedCase{"-0", std::nullopt}, TSeedCase{"+1", std::nullopt},
                      TSeedCase{"", std::nullopt}, TSeedCase{"   ", std::nullopt},
                      TSeedCase{"1 2", std::nullopt}, TSeedCase{"0x1F", std::nullopt},
                      TSeedCase{"1e6", std::nullopt}, TSeedCase{"12a", std::nullopt},
                      TSeedCase{"\xEF\xBC\x91", std::nullopt}));

TEST(SeedText, LargestSeedIsTheLargestDoubleThatCountsByOne) {
  EXPECT_EQ(LargestSeed, 9007199254740991u);
  // A double has 53 significant bits, so 2^53 - 1 and 2^53 - 2 come back unchanged, whereas 2^53 +
  // 1 would come back as 2^53.
  const auto largest = static_cast<double>(LargestSeed);
  EXPECT_EQ(static_cast<std::uint64_t>(largest), LargestSeed);
  EXPECT_EQ(static_cast<std::uint64_t>(largest - 1), LargestSeed - 1);
}

}  // namespace
}  // namespace segregation
