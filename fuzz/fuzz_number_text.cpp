// Fuzz target for the number texts. Each input is read as an integer text and as a real text
// with several decimal separators, and every outcome is compared with a reference reading built
// differently: a plain grammar check, then the standard library's own conversion of the
// normalised digits. Its first eight bytes are also taken as a double that must read back
// exactly from its written text.

#include "number_text.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

using segregation::FloatToStr;
using segregation::StrToFloat;
using segregation::StrToInt;
using segregation::TConversionError;

// The decimal separators tried: the two common ones and one of two bytes (Arabic, U+066B).
constexpr std::string_view kSeparators[] = {".", ",", "\xD9\xAB"};

[[noreturn]] void Fail(const char* what, std::string_view text, const std::string& detail) {
  std::fprintf(stderr, "number text fault: %s\n  text (%zu bytes): '", what, text.size());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fprintf(stderr, "'\n  %s\n", detail.c_str());
  std::abort();
}

bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  return lowered;
}

// Reference integer reading: the value, or nothing when the text is not a 32-bit integer.
std::optional<std::int32_t> ReferenceInteger(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view body = text.substr(start);
  const bool negative = body.starts_with('-');
  if (negative || body.starts_with('+')) {
    body.remove_prefix(1);
  }
  int base = 10;
  if (body.starts_with('$')) {
    base = 16;
    body.remove_prefix(1);
  } else if (body.starts_with("0x") || body.starts_with("0X")) {
    base = 16;
    body.remove_prefix(2);
  }
  if (body.empty() ||
      !std::all_of(body.begin(), body.end(), base == 16 ? IsAsciiHexDigit : IsAsciiDigit)) {
    return std::nullopt;
  }
  // Leading zeros carry nothing; past 10 significant digits no text fits in 32 bits.
  const std::size_t significant = std::min(body.find_first_not_of('0'), body.size());
  body.remove_prefix(significant);
  if (body.size() > 10) {
    return std::nullopt;
  }
  std::int64_t magnitude = 0;
  if (!body.empty()) {
    const auto parsed = std::from_chars(body.data(), body.data() + body.size(), magnitude, base);
    if (parsed.ec != std::errc() || parsed.ptr != body.data() + body.size()) {
      Fail("reference integer reading could not read its own digits", text, std::string(body));
    }
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// Reference real reading: the value, or nothing when the text is not a real. The grammar is
// checked here by hand; the digits, rewritten with '.', are then converted by strtod in the
// "C" locale, which rounds correctly and underflows to a signed zero.
std::optional<double> ReferenceReal(std::string_view text, std::string_view separator) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const std::string lowered = Lowered(trimmed);
  if (lowered == "inf" || lowered == "+inf") {
    return std::numeric_limits<double>::infinity();
  }
  if (lowered == "-inf") {
    return -std::numeric_limits<double>::infinity();
  }
  if (lowered == "nan") {
    return std::numeric_limits<double>::quiet_NaN();
  }
  std::string normalised;
  std::size_t at = 0;
  if (at < trimmed.size() && (trimmed[at] == '+' || trimmed[at] == '-')) {
    normalised += trimmed[at++];
  }
  std::size_t mantissaDigits = 0;
  while (at < trimmed.size() && IsAsciiDigit(trimmed[at])) {
    normalised += trimmed[at++];
    ++mantissaDigits;
  }
  if (trimmed.substr(at).starts_with(separator)) {
    normalised += '.';
    at += separator.size();
    while (at < trimmed.size() && IsAsciiDigit(trimmed[at])) {
      normalised += trimmed[at++];
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) {
    return std::nullopt;
  }
  if (at < trimmed.size() && (trimmed[at] == 'e' || trimmed[at] == 'E')) {
    normalised += trimmed[at++];
    if (at < trimmed.size() && (trimmed[at] == '+' || trimmed[at] == '-')) {
      normalised += trimmed[at++];
    }
    std::size_t exponentDigits = 0;
    while (at < trimmed.size() && IsAsciiDigit(trimmed[at])) {
      normalised += trimmed[at++];
      ++exponentDigits;
    }
    if (exponentDigits == 0) {
      return std::nullopt;
    }
  }
  if (at != trimmed.size()) {
    return std::nullopt;
  }
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(normalised.c_str(), &end);
  if (end != normalised.c_str() + normalised.size()) {
    Fail("reference real reading could not read its own digits", text, normalised);
  }
  if (std::isinf(value)) {
    return std::nullopt;  // too large for a double
  }
  return value;
}

bool SameDouble(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::string Shown(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

void CheckInteger(std::string_view text) {
  const std::optional<std::int32_t> expected = ReferenceInteger(text);
  std::int32_t value = 0;
  try {
    value = StrToInt(text);
  } catch (const TConversionError& error) {
    if (expected) {
      Fail("StrToInt refused a valid integer", text,
           "reference value " + std::to_string(*expected));
    }
    // A message is a C string: a text with a NUL byte cannot be compared whole.
    if (text.find('\0') == std::string_view::npos &&
        std::string(error.what()) != "'" + std::string(text) + "' is not a valid integer value") {
      Fail("StrToInt refused with another message", text, error.what());
    }
    return;
  }
  if (!expected) {
    Fail("StrToInt accepted a text that is not a 32-bit integer", text, std::to_string(value));
  }
  if (value != *expected) {
    Fail("StrToInt read another value", text,
         std::to_string(value) + " instead of " + std::to_string(*expected));
  }
}

void CheckReal(std::string_view text, std::string_view separator) {
  const std::optional<double> expected = ReferenceReal(text, separator);
  double value = 0;
  try {
    value = StrToFloat(text, separator);
  } catch (const TConversionError& error) {
    if (expected) {
      Fail("StrToFloat refused a valid real", text,
           "separator '" + std::string(separator) + "', reference value " + Shown(*expected));
    }
    if (text.find('\0') == std::string_view::npos &&
        std::string(error.what()) !=
            "'" + std::string(text) + "' is not a valid floating point value") {
      Fail("StrToFloat refused with another message", text, error.what());
    }
    return;
  }
  if (!expected) {
    Fail("StrToFloat accepted a text that is not a real", text,
         "separator '" + std::string(separator) + "', value " + Shown(value));
  }
  if (!SameDouble(value, *expected)) {
    Fail("StrToFloat read another value", text,
         "separator '" + std::string(separator) + "', " + Shown(value) + " instead of " +
             Shown(*expected));
  }
}

// A written real reads back bit for bit, and its text has the general form: sign, digits, at
// most one separator, no trailing fraction zeros, an exponent only outside 1E-5 <= |x| < 1E15.
void CheckWrittenReal(double value, std::string_view separator) {
  const std::string text = FloatToStr(value, separator);
  double back = 0;
  try {
    back = StrToFloat(text, separator);
  } catch (const TConversionError& error) {
    Fail("a written real does not read back", text, "value " + Shown(value) + ": " + error.what());
  }
  if (!SameDouble(value, back)) {
    Fail("a written real reads back as another value", text,
         Shown(value) + " came back as " + Shown(back));
  }
  const std::optional<double> reference = ReferenceReal(text, separator);
  if (!reference || !SameDouble(value, *reference)) {
    Fail("a written real does not hold its value", text, "value " + Shown(value));
  }
  if (!std::isfinite(value)) {
    return;
  }
  const std::size_t exponentAt = text.find('E');
  const std::string_view mantissa = std::string_view(text).substr(0, exponentAt);
  const std::size_t separatorAt = mantissa.find(separator);
  if (separatorAt != std::string_view::npos &&
      (mantissa.back() == '0' ||
       mantissa.find(separator, separatorAt + 1) != std::string_view::npos)) {
    Fail("a written real has trailing zeros or two separators", text, Shown(value));
  }
  const double magnitude = std::fabs(value);
  const bool needsExponent = magnitude != 0 && (magnitude < 1e-5 || magnitude >= 1e15);
  if ((exponentAt != std::string::npos) != needsExponent) {
    Fail("a written real has the wrong form for its size", text, Shown(value));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckInteger(text);
  for (const std::string_view separator : kSeparators) {
    CheckReal(text, separator);
  }
  if (size >= sizeof(double)) {
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    for (const std::string_view separator : kSeparators) {
      CheckWrittenReal(value, separator);
    }
  }
  return 0;
}
