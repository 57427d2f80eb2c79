#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace segregation {

// A text that does not hold the number asked for.
class TConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Plain decimal, minus sign for negatives, no grouping.
std::string IntToStr(std::int64_t value);

// Reads a 32-bit signed integer: optional leading blanks, an optional sign, then decimal digits,
// or hexadecimal digits behind "$" or "0x"; nothing may follow. Throws TConversionError with
// "'<text>' is not a valid integer value" otherwise, or when the value does not fit.
std::int32_t StrToInt(std::string_view text);

// Reads a whole number written in plain decimal: an optional minus sign, then the digits 0 to 9,
// and nothing else (no blanks, no plus sign, no other base). Leading zeros are allowed. Nothing
// when the text is not such a number or its value lies outside least..most.
std::optional<std::int64_t> ReadWholeNumber(
    std::string_view text, std::int64_t least = std::numeric_limits<std::int64_t>::min(),
    std::int64_t most = std::numeric_limits<std::int64_t>::max());

// The largest seed: seeds have 53 bits, so that a spreadsheet or a JSON reader that takes numbers
// as doubles keeps every seed exact.
inline constexpr std::uint64_t LargestSeed = (std::uint64_t{1} << 53) - 1;

// Reads a seed: blanks (spaces, tabs, line ends) around are allowed, then the digits 0 to 9
// alone, of a value from 0 to LargestSeed (9007199254740991). Nothing for any other text.
std::optional<std::uint64_t> ReadSeed(std::string_view text);

// Writes a real in general form with the given decimal separator: the shortest digits that read
// back as exactly the same value, no trailing zeros, whole numbers without a separator, and an
// exponent ("1.5E-7", "1E20") only for very small or very large magnitudes.
std::string FloatToStr(double value, std::string_view decimalSeparator);

// Reads a real: optional blanks on both sides, an optional sign, digits with the given decimal
// separator and an optional exponent. Also reads back the "INF", "-INF" and "NAN" that
// FloatToStr writes. A number too small for a double reads as zero of its sign; one too large,
// like any other text, throws TConversionError with "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text, std::string_view decimalSeparator);

}  // namespace segregation
