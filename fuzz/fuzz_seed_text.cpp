// Fuzz target for the seed text and the whole-number text. Each input is read as a seed and as a
// whole number, and every outcome, value or refusal, is compared with a reference reading built
// differently: the standard library's conversion of the digits, after a plain grammar check.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "number_text.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "seed text fault: %s\n  text (%zu bytes): '", what, text.size());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fprintf(stderr, "'\n");
  std::abort();
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The seed: blanks trimmed, then digits alone, at most 2^53 - 1.
std::optional<std::uint64_t> ReferenceSeed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 9007199254740991u) {
    return std::nullopt;
  }
  return value;
}

// The whole number: an optional minus sign, then digits alone, within 64 bits.
std::optional<std::int64_t> ReferenceWhole(std::string_view text) {
  const std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (segregation::ReadSeed(text) != ReferenceSeed(text)) {
    Fail("ReadSeed differs from the reference", text);
  }
  const auto whole = segregation::ReadWholeNumber(text);
  if (whole != ReferenceWhole(text)) {
    Fail("ReadWholeNumber differs from the reference", text);
  }
  // The bounds keep exactly the values between them.
  if (whole && *whole > -1000 && *whole < 1000) {
    for (std::int64_t least = -2; least <= 2; ++least) {
      const bool inside = *whole >= least && *whole <= least + 3;
      if (segregation::ReadWholeNumber(text, least, least + 3).has_value() != inside) {
        Fail("ReadWholeNumber's bounds", text);
      }
    }
  }
  return 0;
}
