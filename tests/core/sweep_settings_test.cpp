// The texts of a sweep's settings: lists and ranges, seed lists, counts, seeds and shards, read
// ascending and each once, or refused naming the option and the value.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sweep_settings.h"

namespace segregation {
namespace {

// A list as typed for an option, and the values it has to be read as.
struct TListCase {
  const char* Text;
  std::vector<int> Values;
};

void PrintTo(const TListCase& c, std::ostream* os) {
  *os << "'" << c.Text << "'";
}

class IntegerList : public ::testing::TestWithParam<TListCase> {};

// A part is a single value, first:last with a step of 1, or first:last:step; both ends belong to
// the range. In "1:10:4" the values are 1, 5 and 9, as the next step, 13, is past the end. Parts
// may be mixed with commas, and the result is sorted with duplicates dropped, so "5,1,5" gives 1,
// 5.
TEST_P(IntegerList, ReadsValuesAscendingEachOnce) {
  EXPECT_EQ(ParseIntegerList("--agents", GetParam().Text), GetParam().Values);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, IntegerList,
    ::testing::Values(TListCase{"800", {800}}, TListCase{"200,800,1400", {200, 800, 1400}},
                      TListCase{"200:1600:200", {200, 400, 600, 800, 1000, 1200, 1400, 1600}},
                      TListCase{"0:8", {0, 1, 2, 3, 4, 5, 6, 7, 8}}, TListCase{"3:3", {3}},
                      TListCase{"1:10:4", {1, 5, 9}},  // the last value only where a step lands
                      TListCase{"5,1,5", {1, 5}}, TListCase{"0:3,8", {0, 1, 2, 3, 8}},
                      TListCase{"-3", {-3}}));

class MalformedList : public ::testing::TestWithParam<const char*> {};

// Each refusal names the option and the text as given.
TEST_P(MalformedList, IsRefusedNamingOptionAndValue) {
  try {
    // The call is made for its exception alone; reaching the next line means the text was
    // accepted.
    ParseIntegerList("--threshold", GetParam());
    FAIL() << "accepted '" << GetParam() << "'";
  } catch (const TOptionError& error) {
    // rfind with position 0 can match at the start only, so this is a prefix test. The wording of
    // the reason after the colon is left open.
    EXPECT_EQ(std::string(error.what()).rfind("--threshold '" + std::string(GetParam()) + "': ", 0),
              0u)
        << error.what();
  }
}

// Besides broken syntax, these cover blanks, a plus sign, a range running downwards, steps of 0 or
// less, 2147483648 as the first value too large for an int, and a range of 2000001 values that
// each fit an int.
INSTANTIATE_TEST_SUITE_P(Lists, MalformedList,
                         ::testing::Values("", ",", "1,", ",1", "1,,2", "a", "1.5", " 1", "1 ",
                                           "0x10", "5:1", "1:10:0", "1:10:-1", "1:2:3:4",
                                           "1:", ":2", "2147483648", "0:2000000", "+1", "-", "1:-",
                                           "1,2,\xD9\xA3"));

// Two values stay a comma list, while three or more at an even distance become a range, whose step
// is left out when it is 1. Uneven values such as 1, 2, 4 are written out.
TEST(IntegerListText, IsTheShortestTextThatReadsBack) {
  const std::vector<std::pair<std::vector<int>, std::string>> cases = {
      {{800}, "800"},
      {{1, 2}, "1,2"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8}, "0:8"},
      {{200, 400, 600, 800}, "200:800:200"},
      {{1, 2, 4}, "1,2,4"},
      {{-2, 0, 2}, "-2:2:2"}};
  for (const auto& [values, text] : cases) {
    EXPECT_EQ(IntegerListText(values), text);
    // Reading the text back must give the same values, so the writer and the parser have to change
    // together.
    EXPECT_EQ(ParseIntegerList("--agents", text), values) << text;
  }
}

// Seeds have 53 bits; a pasted seed may carry blanks around it.
TEST(SeedList, ReadsSeedsAscendingEachOnce) {
  // 9007199254740991 is 2^53 - 1, the largest seed taken. The blanks around 17 are dropped here,
  // whereas an integer list refuses them.
  EXPECT_EQ(ParseSeedList("--run-seed", "9007199254740991,5, 17 ,5,0"),
            (std::vector<std::uint64_t>{0, 5, 17, 9007199254740991}));
  // 9007199254740992 is 2^53, one too many, and 18446744073709551616 is 2^64, which would wrap to
  // 0 in 64 bits if overflow went unnoticed. A blank between digits is refused, not skipped.
  for (const char* text : {"", ",", "1,", "1,,2", "-1", "+1", "0x10", "1.0", "9007199254740992",
                           "18446744073709551616", "1 2"}) {
    try {
      ParseSeedList("--run-seed", text);
      // ADD_FAILURE records the failure and lets the loop go on to the other texts; FAIL would
      // leave the test here.
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const TOptionError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("--run-seed '" + std::string(text) + "': ", 0), 0u)
          << error.what();
    }
  }
}

// Each setting's bounds: the values at them are taken, one beyond is refused with a message that
// names the option, the value as given and the reason.
TEST(SettingReaders, TakeTheirBoundsAndRefuseBeyondThem) {
  EXPECT_EQ(ReadAgents("0,1600"), (std::vector<int>{0, 1600}));
  EXPECT_EQ(ReadThresholds("0:8:4"), (std::vector<int>{0, 4, 8}));
  // Read as octal, "010" would be 8.
  EXPECT_EQ(ReadCount("--runs", "010", 1, 100), 10) << "plain decimal, not octal";
  EXPECT_EQ(ReadOneSeed("--seed", " 9007199254740991\n"), 9007199254740991u);
  // Shard indices start at 0, so 3/4 is the last of four and 4/4 is refused below.
  EXPECT_EQ(ReadShard("3/4").Index, 3);
  EXPECT_EQ(ReadShard("3/4").Count, 4);
  // True stands for ten centres and comes first, the order in which a sweep lists its settings.
  EXPECT_EQ(CentresOf("both"), (std::vector<bool>{true, false}));
  EXPECT_EQ(CentresOf("middle"), std::vector<bool>{false});

  // The lambdas give readers with different parameters one type, so a single loop can check them
  // all. Each text is the start of the message; those ending after the colon leave the reason
  // open. One bad value refuses the whole list, as 1601 does beside 800. A count whose upper limit
  // is the largest int is reported as "1 or more", without naming that limit.
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[] { ReadAgents("-1,5"); }, "--agents '-1,5': an agent count is 0 or more"},
      {[] { ReadAgents("800,1601"); }, "--agents '800,1601': "},
      {[] { ReadThresholds("9"); }, "--threshold '9': a threshold is 0 to 8 eighths"},
      {[] { ReadThresholds("-1:3"); }, "--threshold '-1:3': a threshold is 0 to 8 eighths"},
      {[] { ReadCount("--runs", "0", 1, 2147483647); }, "--runs '0': must be 1 or more"},
      {[] { ReadCount("--jobs", "1025", 1, 1024); }, "--jobs '1025': must be from 1 to 1024"},
      {[] { ReadCount("--runs", "1e3", 1, 2147483647); }, "--runs '1e3': not a whole number"},
      {[] { ReadOneSeed("--seed", "9007199254740992"); }, "--seed '9007199254740992': expected"},
      {[] { ReadShard("4/4"); }, "--shard '4/4': "},
      {[] { ReadShard("0/0"); }, "--shard '0/0': "},
      {[] { ReadShard("-1/4"); }, "--shard '-1/4': "},
  };
  for (const auto& [read, says] : refusals) {
    try {
      read();
      ADD_FAILURE() << "accepted, expected: " << says;
    } catch (const TOptionError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(says, 0), 0u)
          << error.what() << "\n  expected: " << says;
    }
  }
}

}  // namespace
}  // namespace segregation
