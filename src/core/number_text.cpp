#include "number_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_to_chars)
#include <emscripten/emscripten.h>

// In the browser, JavaScript's own shortest digits: the fewest that read back exactly, the nearest
// of them to the value ("5.4166666666666664e+1"), as fast as the native to_chars, where the search
// below with the C library's snprintf and strtod takes some 15 microseconds a number.
EM_JS(int, ShortestScientificText, (double value, char* out, int size), {
  const text = value.toExponential();
  const length = Math.min(text.length, size);
  for (let i = 0; i < length; ++i) {
    HEAPU8[out + i] = text.charCodeAt(i);
  }
  return length;
});
// The same digits written out as FloatToStr writes them with a '.' where JavaScript does too, from
// 0.00001 up to below 1E15: its plain decimal ("54.166666666666664", "0.00125", "-3").
EM_JS(int, PlainDecimalText, (double value, char* out, int size), {
  const text = String(value);
  const length = Math.min(text.length, size);
  for (let i = 0; i < length; ++i) {
    HEAPU8[out + i] = text.charCodeAt(i);
  }
  return length;
});
#endif

namespace segregation {
namespace {

// Some standard libraries (emscripten's, for the browser) lack to_chars and from_chars for
// double: there the shortest scientific text that reads back exactly is found with snprintf, and
// texts are read with strtod, which reports a value out of range as from_chars does.
#if defined(__cpp_lib_to_chars)
std::to_chars_result ShortestScientific(char* first, char* last, double value) {
  return std::to_chars(first, last, value, std::chars_format::scientific);
}
std::from_chars_result ReadDouble(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
#if defined(__EMSCRIPTEN__)
std::to_chars_result ShortestScientific(char* first, char* last, double value) {
  return {first + ShortestScientificText(value, first, static_cast<int>(last - first)),
          std::errc()};
}
#else
std::to_chars_result ShortestScientific(char* first, char* last, double value) {
  const auto size = static_cast<std::size_t>(last - first);
  int written = 0;
  for (int digits = 1; digits <= std::numeric_limits<double>::max_digits10; ++digits) {
    written = std::snprintf(first, size, "%.*e", digits - 1, value);
    if (std::strtod(first, nullptr) == value) {
      break;
    }
  }
  return {first + written, std::errc()};
}
#endif
std::from_chars_result ReadDouble(const char* first, const char* last, double& value) {
  const std::string text(first, last);  // strtod needs the text's end marked
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(text.c_str(), &end);
  const char* stop = first + (end - text.c_str());
  if (stop == first) {
    return {first, std::errc::invalid_argument};
  }
  if (errno == ERANGE) {
    return {stop, std::errc::result_out_of_range};
  }
  value = read;
  return {stop, std::errc()};
}
#endif

[[noreturn]] void FailInteger(std::string_view text) {
  throw TConversionError("'" + std::string(text) + "' is not a valid integer value");
}

[[noreturn]] void FailFloat(std::string_view text) {
  throw TConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (hex && c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (hex && c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// For a number that a double cannot hold, whether it is too small rather than too large. Takes
// the normalised text "[-]digits[.digits][e[+|-]digits]" with at least one non-zero digit; the
// decimal exponent of its first significant digit decides, since a double holds every magnitude
// from about 1E-324 to 1E308.
bool IsBelowRange(std::string_view plain) {
  if (!plain.empty() && plain.front() == '-') {
    plain.remove_prefix(1);
  }
  const std::size_t e = plain.find('e');
  const std::string_view mantissa = plain.substr(0, e);
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view exponentText = plain.substr(e + 1);
    bool negative = false;
    if (!exponentText.empty() && (exponentText.front() == '+' || exponentText.front() == '-')) {
      negative = exponentText.front() == '-';
      exponentText.remove_prefix(1);
    }
    constexpr std::int64_t kFarOutside = 1'000'000'000'000;  // texts hold fewer digits than this
    for (const char c : exponentText) {
      exponent = std::min(exponent * 10 + (c - '0'), kFarOutside);
    }
    if (negative) {
      exponent = -exponent;
    }
  }
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_not_of("0.");
  const auto leading = first < point ? static_cast<std::int64_t>(point - first) - 1
                                     : -static_cast<std::int64_t>(first - point);
  return leading + exponent < 0;
}

}  // namespace

std::string IntToStr(std::int64_t value) {
  return std::to_string(value);
}

std::int32_t StrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == text.size()) {
    FailInteger(text);
  }
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], hex);
    if (digit < 0) {
      FailInteger(text);
    }
    magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) {
      FailInteger(text);
    }
  }
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                  : static_cast<std::int32_t>(magnitude);
}

std::optional<std::int64_t> ReadWholeNumber(std::string_view text, std::int64_t least,
                                            std::int64_t most) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
    return std::nullopt;
  }
  // The magnitude, counted up to just past the largest one an int64 holds (2^63 for -2^63).
  constexpr std::uint64_t kBeyond = (std::uint64_t{1} << 63) + 1;
  std::uint64_t magnitude = 0;
  for (const char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    magnitude = magnitude > (kBeyond - digit) / 10 ? kBeyond : magnitude * 10 + digit;
  }
  if (magnitude > (negative ? kBeyond - 1 : kBeyond - 2)) {
    return std::nullopt;
  }
  const std::int64_t value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::uint64_t> ReadSeed(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  if (text.empty() || text.front() == '-') {
    return std::nullopt;
  }
  const auto value = ReadWholeNumber(text, 0, static_cast<std::int64_t>(LargestSeed));
  if (!value) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(*value);
}

std::string FloatToStr(double value, std::string_view decimalSeparator) {
  if (std::isnan(value)) {
    return "NAN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "INF" : "-INF";
  }
  std::string result = std::signbit(value) ? "-" : "";
  if (value == 0) {
    return result + "0";
  }
#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_to_chars)
  if (decimalSeparator == "." && std::fabs(value) >= 1e-5 && std::fabs(value) < 1e15) {
    std::array<char, 32> plain{};
    return std::string(plain.data(), static_cast<std::size_t>(PlainDecimalText(
                                         value, plain.data(), static_cast<int>(plain.size()))));
  }
#endif
  // Shortest round-trip digits in scientific form: d[.ddd]e±x.
  std::array<char, 64> buffer{};
  const auto written =
      ShortestScientific(buffer.data(), buffer.data() + buffer.size(), std::fabs(value));
  const std::string_view scientific(buffer.data(),
                                    static_cast<std::size_t>(written.ptr - buffer.data()));
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') {
      digits += c;
    }
  }
  int exponent = 0;
  const std::string_view exponentText = scientific.substr(e + 1);
  const char* exponentStart = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
  std::from_chars(exponentStart, exponentText.data() + exponentText.size(), exponent);

  const int digitCount = static_cast<int>(digits.size());
  if (exponent < -5 || exponent >= 15) {
    result += digits.front();
    if (digitCount > 1) {
      result.append(decimalSeparator).append(digits, 1);
    }
    return result + "E" + std::to_string(exponent);
  }
  if (exponent < 0) {
    return result.append("0").append(decimalSeparator).append(std::size_t(-exponent - 1), '0') +
           digits;
  }
  const int wholeDigits = exponent + 1;
  if (digitCount <= wholeDigits) {
    return result + digits + std::string(std::size_t(wholeDigits - digitCount), '0');
  }
  return result.append(digits, 0, std::size_t(wholeDigits))
      .append(decimalSeparator)
      .append(digits, std::size_t(wholeDigits));
}

double StrToFloat(std::string_view text, std::string_view decimalSeparator) {
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') {
    rest.remove_prefix(1);
  }
  while (!rest.empty() && rest.back() == ' ') {
    rest.remove_suffix(1);
  }
  std::string plain;  // the number with a '.' separator and without a leading '+'
  bool hasSign = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    hasSign = true;
    if (rest.front() == '-') {
      plain += '-';
    }
    rest.remove_prefix(1);
  }
  if (EqualsIgnoringCase(rest, "INF")) {
    return plain.empty() ? std::numeric_limits<double>::infinity()
                         : -std::numeric_limits<double>::infinity();
  }
  // Not-a-number has no sign: "+NAN" and "-NAN" are refused alike.
  if (!hasSign && EqualsIgnoringCase(rest, "NAN")) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  std::size_t mantissaDigits = 0;
  const auto takeDigits = [&] {
    std::size_t count = 0;
    while (!rest.empty() && IsDigit(rest.front())) {
      plain += rest.front();
      rest.remove_prefix(1);
      ++count;
    }
    return count;
  };
  mantissaDigits += takeDigits();
  if (!decimalSeparator.empty() && rest.starts_with(decimalSeparator)) {
    plain += '.';
    rest.remove_prefix(decimalSeparator.size());
    mantissaDigits += takeDigits();
  }
  if (mantissaDigits == 0) {
    FailFloat(text);
  }
  if (!rest.empty() && (rest.front() == 'e' || rest.front() == 'E')) {
    plain += 'e';
    rest.remove_prefix(1);
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      plain += rest.front();
      rest.remove_prefix(1);
    }
    if (takeDigits() == 0) {
      FailFloat(text);
    }
  }
  if (!rest.empty()) {
    FailFloat(text);
  }
  double value = 0;
  const auto parsed = ReadDouble(plain.data(), plain.data() + plain.size(), value);
  if (parsed.ec == std::errc::result_out_of_range && parsed.ptr == plain.data() + plain.size() &&
      IsBelowRange(plain)) {
    // Too small for a double: it reads as the nearest value, a zero of the text's sign, as it
    // would after any arithmetic that underflows. Too large stays an error.
    return plain.front() == '-' ? -0.0 : 0.0;
  }
  if (parsed.ec != std::errc() || parsed.ptr != plain.data() + plain.size()) {
    FailFloat(text);
  }
  return value;
}

}  // namespace segregation
