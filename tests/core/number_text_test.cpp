/*
 * Pins down the conversions between numbers and text in both directions: integers through IntToStr
 * and StrToInt, doubles through FloatToStr and StrToFloat, which take the decimal separator on
 * each call. Tables of accepted and refused texts fix the grammar, and seeded random values then
 * check that what is written reads back unchanged. The refusal tests compare the message of the
 * thrown TConversionError, so its wording counts as well as the refusal. Doubles that are read
 * back are compared by bit pattern, because == takes 0 for -0 and never holds for NaN.
 */
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace segregation {
namespace {

// The Arabic decimal separator, two bytes in UTF-8: a separator that is more than one byte.
const std::string kArabicSeparator = "\u066B";

// The message of the conversion error that reading `text` raises, or "" when it reads.
template <typename Read>
std::string ConversionMessage(Read read) {
  // Only TConversionError is caught. An exception of another type passes through and fails the
  // test instead of being compared as a message.
  try {
    read();
  } catch (const TConversionError& error) {
    return error.what();
  }
  return "";
}

// The text is quoted as it was given, spaces included: "800 " must come back as '800 ', not
// trimmed.
std::string IntegerError(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}

// The message names the text but not the separator, so "1.5" refused under a comma reads the same
// as it would under any other separator.
std::string FloatError(const std::string& text) {
  return "'" + text + "' is not a valid floating point value";
}

// Same value, bit for bit: tells 0 from -0 and any NaN reads as equal to any other NaN.
::testing::AssertionResult SameDouble(double expected, double actual) {
  // NaNs can differ in sign and payload bits, which the text NAN does not keep, so they need a
  // test of their own beside the bit comparison.
  if ((std::isnan(expected) && std::isnan(actual)) ||
      std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "expected " << FloatToStr(expected, ".") << ", got " << FloatToStr(actual, ".");
}

// The 64-bit minimum has no positive counterpart in the same type, so a conversion that negates
// first and then writes digits would overflow on it.
TEST(IntToStrTest, WritesPlainDecimalWithMinusSign) {
  const struct {
    std::int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {800, "800"},
      {-5, "-5"},
      {1600, "1600"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToStr(c.value), c.text);
  }
}

// Leading spaces come first, then one sign, then an optional $ or 0x for hexadecimal: $320 is 3 *
// 256 + 2 * 16 = 800. The range is judged on the signed value, so -$80000000 is the minimum and is
// accepted. Leading zeros do not count towards overflow, however many there are.
TEST(StrToIntTest, ReadsValidForms) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {" 800", 800},
      {"+800", 800},
      {"$320", 800},
      {"0x320", 800},
      {"0X1f", 31},
      {"$fF", 255},
      {"-5", -5},
      {"0", 0},
      {"-0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"$7FFFFFFF", 2147483647},
      {"-$80000000", std::numeric_limits<std::int32_t>::min()},
      {"  -0x10", -16},
      {"+$10", 16},
      {"0x00000000000000000001", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // EXPECT_NO_THROW carries on after a failure, so the start value keeps the comparison below
    // from reading an uninitialised variable.
    std::int32_t value = 0;
    EXPECT_NO_THROW(value = StrToInt(c.text));
    EXPECT_EQ(value, c.value);
  }
}

// Values out of range are refused, not wrapped: $80000000 is 2147483648, one past the maximum, and
// 4294967296 would become 0 in 32 bits. Spaces are accepted in front only, and tabs and line
// breaks nowhere.
TEST(StrToIntTest, RefusesOtherTextsWithTheTextInTheMessage) {
  const std::vector<std::string> texts = {
      "",
      "   ",
      "abc",
      "12abc",
      "1.5",
      "8e2",
      "--5",
      "+-5",
      "+",
      "-",
      "$",
      "0x",
      "-0x",
      "$G",
      "0xG",
      "$-5",
      "0x-5",
      "- 5",
      "x10",
      "0b101",
      "2147483648",
      "-2147483649",
      "4294967296",
      "$80000000",
      "0xFFFFFFFF",
      "-$80000001",
      "99999999999999999999",
      "800 ",
      "\t5",
      "5\n",
      std::string(10000, '7'),
      "\u0661\u0662",        // Arabic-Indic digits one, two
      "\uFF18\uFF10\uFF10",  // fullwidth 800
  };
  for (const auto& text : texts) {
    // Only the trace is shortened, to keep the text of 10000 digits out of the log; the comparison
    // below uses all of it.
    SCOPED_TRACE(text.size() > 40 ? text.substr(0, 40) + "..." : text);
    EXPECT_EQ(ConversionMessage([&] { StrToInt(text); }), IntegerError(text));
  }
  // A message is a C string, so this one cannot be compared whole; what counts is the refusal.
  EXPECT_THROW(StrToInt(std::string("5\0", 2)), TConversionError);
}

TEST(StrToIntTest, ReadsBackEveryWrittenValue) {
  std::mt19937_64 generator(20240611);
  std::uniform_int_distribution<std::int32_t> anyValue(std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t value = anyValue(generator);
    ASSERT_EQ(StrToInt(IntToStr(value)), value) << IntToStr(value);
  }
}

// The digits are the fewest that still identify the double: 0.1 + 0.2 is not the double nearest to
// 0.3, so it needs 17. An exponent carries neither a plus sign nor padding, and NAN and INF ignore
// the separator.
TEST(FloatToStrTest, WritesShortestGeneralForm) {
  const struct {
    double value;
    std::string separator;
    const char* text;
  } cases[] = {
      // The thresholds in percent, with both common separators.
      {0, ".", "0"},
      {12.5, ".", "12.5"},
      {25, ".", "25"},
      {37.5, ".", "37.5"},
      {50, ".", "50"},
      {62.5, ".", "62.5"},
      {75, ".", "75"},
      {87.5, ".", "87.5"},
      {100, ".", "100"},
      {0, ",", "0"},
      {12.5, ",", "12,5"},
      {25, ",", "25"},
      {37.5, ",", "37,5"},
      {50, ",", "50"},
      {62.5, ",", "62,5"},
      {75, ",", "75"},
      {87.5, ",", "87,5"},
      {100, ",", "100"},
      {37.5, kArabicSeparator, "37\u066B5"},
      // Fractions, and where the exponent form takes over.
      {0.1, ".", "0.1"},
      {0.1 + 0.2, ".", "0.30000000000000004"},
      {1.0 / 3, ".", "0.3333333333333333"},
      {-2.5, ",", "-2,5"},
      {0.000123, ".", "0.000123"},
      {1e-5, ".", "0.00001"},
      {1.25e-5, ",", "0,0000125"},
      {1e-6, ".", "1E-6"},
      {1.5e-7, ".", "1.5E-7"},
      {1.5e-7, ",", "1,5E-7"},
      {999999999999999, ".", "999999999999999"},
      {123456789012345.6, ".", "123456789012345.6"},
      {1e15, ".", "1E15"},
      {1e20, ".", "1E20"},
      {123456789012345680.0, ".", "1.2345678901234568E17"},
      {123456789012345680.0, kArabicSeparator, "1\u066B2345678901234568E17"},
      {-0.0, ".", "-0"},
      {std::numeric_limits<double>::denorm_min(), ".", "5E-324"},
      {std::numeric_limits<double>::max(), ".", "1.7976931348623157E308"},
      {std::numeric_limits<double>::quiet_NaN(), ",", "NAN"},
      {std::numeric_limits<double>::infinity(), ".", "INF"},
      {-std::numeric_limits<double>::infinity(), ".", "-INF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStr(c.value, c.separator), c.text);
  }
}

// Unlike StrToInt, spaces are accepted at both ends. Digits on one side of the separator are
// enough, and a value too small for a double reads as a zero that keeps its sign.
TEST(StrToFloatTest, ReadsValidForms) {
  // The digits alone stand for 10^400, beyond any double, and only the exponent brings them back
  // to 1. The range must therefore be judged after the exponent is applied.
  const std::string longOne = "1" + std::string(400, '0') + "e-400";
  // This is 5 * 10^-9991 times 10^9990, which is 0.5. A reader that keeps only the first digits
  // would lose the 5 and give 0.
  const std::string longFraction = "0." + std::string(9990, '0') + "5e9990";
  const struct {
    std::string text;
    std::string separator;
    double value;
  } cases[] = {
      {"37.5", ".", 37.5},
      {" 37,5 ", ",", 37.5},
      {"12\u066B5", kArabicSeparator, 12.5},
      {"100", ",", 100},
      {"+2", ".", 2},
      {"-0", ".", -0.0},
      {"-0,0", ",", -0.0},
      {".5", ".", 0.5},
      {"5.", ".", 5},
      {"1E20", ".", 1e20},
      {"1.5E-7", ".", 1.5e-7},
      {"1,5e-7", ",", 1.5e-7},
      {"2e+3", ".", 2000},
      {"0.30000000000000004", ".", 0.1 + 0.2},
      {"1.7976931348623157E308", ".", std::numeric_limits<double>::max()},
      {"4.9E-324", ".", std::numeric_limits<double>::denorm_min()},
      {"1e-400", ".", 0.0},
      {"-1e-400", ".", -0.0},
      {"0e999999999999999999", ".", 0.0},
      {longOne, ".", 1},
      {longFraction, ".", 0.5},
      {"INF", ".", std::numeric_limits<double>::infinity()},
      {"+inf", ",", std::numeric_limits<double>::infinity()},
      {" -INF ", ".", -std::numeric_limits<double>::infinity()},
      {"NAN", ",", std::numeric_limits<double>::quiet_NaN()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text);
    double value = 0;
    EXPECT_NO_THROW(value = StrToFloat(c.text, c.separator));
    EXPECT_TRUE(SameDouble(c.value, value));
  }
}

// Overflow is refused although INF is a valid text and underflow reads as zero.
// 1.7976931348623159E308 lies just far enough above the largest double to round out of range. A
// separator other than the given one is refused too, so "1,000.5" does not pass as a grouped
// number.
TEST(StrToFloatTest, RefusesOtherTextsWithTheTextInTheMessage) {
  const struct {
    std::string text;
    std::string separator;
  } cases[] = {
      {"", "."},
      {"   ", "."},
      {"abc", "."},
      {"12abc", "."},
      {"1.5", ","},
      {"1,5", "."},
      {"1,000.5", "."},
      {"1.5.5", "."},
      {".", "."},
      {"-", "."},
      {"--1", "."},
      {"+-1", "."},
      {"- 1", "."},
      {"1 5", "."},
      {"\t1", "."},
      {"1\n", "."},
      {"e5", "."},
      {".e5", "."},
      {"1e", "."},
      {"1e+", "."},
      {"1e5.5", "."},
      {"0x10", "."},
      {"1e400", "."},
      {"-1e400", "."},
      {"1.7976931348623159E308", "."},
      {"INFINITY", "."},
      {"+NAN", "."},
      {"-NAN", "."},
      {"1\xD9", kArabicSeparator},  // the separator cut short
      {"1.5", kArabicSeparator},
      {"\u0661\u0662", "."},  // Arabic-Indic digits one, two
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConversionMessage([&] { StrToFloat(c.text, c.separator); }), FloatError(c.text));
  }
}

// Every double, written with any separator, reads back as exactly the same value, and the text
// is in the general form: only the given separator, no trailing fraction zeros, and an exponent
// only outside 1E-5 <= |x| < 1E15.
void CheckWrittenReadsBack(double value, const std::string& separator) {
  const std::string text = FloatToStr(value, separator);
  SCOPED_TRACE(text);
  double back = 0;
  // A failed ASSERT leaves only this function, so the caller has to ask HasFatalFailure before it
  // goes on.
  ASSERT_NO_THROW(back = StrToFloat(text, separator));
  ASSERT_TRUE(SameDouble(value, back));
  // INF, -INF and NAN consist of letters, which the digit checks below would refuse.
  if (!std::isfinite(value)) {
    return;
  }
  // Without an exponent find gives npos, and substr then keeps the whole text; "1,5E-7" leaves
  // "1,5".
  const std::size_t exponentAt = text.find('E');
  const std::string mantissa = text.substr(0, exponentAt);
  const std::size_t separatorAt = mantissa.find(separator);
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    if (i == separatorAt) {
      // Steps over the rest of a separator of several bytes; the loop's own ++i does the last
      // step. In 37.5 with the Arabic separator, found at index 2, the next byte checked is at
      // index 4.
      i += separator.size() - 1;
      continue;
    }
    ASSERT_TRUE((mantissa[i] >= '0' && mantissa[i] <= '9') || (i == 0 && mantissa[i] == '-'));
  }
  if (separatorAt != std::string::npos) {
    // Only a fraction may not end in zero; without a separator, as in "100", the zeros belong to
    // the number.
    ASSERT_NE(mantissa.back(), '0');
  }
  const double magnitude = std::fabs(value);
  // Zero lies below 1e-5 but is written as "0" or "-0", so it is left out here.
  const bool needsExponent = magnitude != 0 && (magnitude < 1e-5 || magnitude >= 1e15);
  ASSERT_EQ(exponentAt != std::string::npos, needsExponent);
}

TEST(FloatTextRoundTripTest, EveryDoubleReadsBackExactly) {
  const std::vector<std::string> separators = {".", ",", kArabicSeparator};
  std::mt19937_64 generator(1600);
  std::uniform_real_distribution<double> percent(0, 100);
  // Scales the percentages to lie on both sides of 1E-5 and 1E15. Random bit patterns seldom fall
  // between these bounds, so this is what exercises the plain form.
  std::uniform_int_distribution<int> decade(-12, 20);
  std::vector<double> values = {
      0.0,
      -0.0,
      1e-5,
      std::nextafter(1e-5, 0.0),
      1e15,
      std::nextafter(1e15, 0.0),
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::lowest(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
  };
  for (int i = 0; i < 30000; ++i) {
    values.push_back(std::bit_cast<double>(generator()));  // any bit pattern, NaNs included
    values.push_back(percent(generator) * std::pow(10.0, decade(generator)));
  }
  for (const auto& separator : separators) {
    for (const double value : values) {
      CheckWrittenReadsBack(value, separator);
      // Stops at the first bad value; otherwise one fault could be reported for up to 180039
      // combinations.
      if (HasFatalFailure()) {
        return;
      }
    }
  }
}

}  // namespace
}  // namespace segregation
