// Fuzz target for the runner's settings as typed: lists and ranges of counts, lists of seeds, and
// whole command lines. A list read must be ascending, each value once, and read back from its
// own text; a refusal must be a TOptionError that names the option and the text. A command line
// (the input's words, apart at blanks) is read or refused with a TOptionError, never anything
// else, and a sweep read is read back from its own options line unchanged.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "options.h"
#include "sweep.h"

namespace {

using segregation::TOptionError;

[[noreturn]] void Fail(const char* what, std::string_view text, std::string_view detail = "") {
  std::fprintf(stderr, "setting list fault: %s\n  text (%zu bytes): '", what, text.size());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fprintf(stderr, "'\n  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

template <typename TValues>
void CheckAscending(const TValues& values, std::string_view text) {
  if (values.empty() || !std::is_sorted(values.begin(), values.end()) ||
      std::adjacent_find(values.begin(), values.end()) != values.end()) {
    Fail("a list read is empty, not ascending or holds a value twice", text);
  }
}

void CheckRefusal(const TOptionError& error, std::string_view option, std::string_view text) {
  const std::string named = std::string(option) + " '" + segregation::Shown(text) + "': ";
  const std::string_view message = error.what();
  if (message.substr(0, named.size()) != named) {
    Fail("a refusal does not name the option and the text", text, message);
  }
  if (std::any_of(message.begin(), message.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    Fail("a refusal holds a control character", text, message);
  }
}

void Lists(std::string_view text) {
  try {
    const std::vector<int> values = segregation::ParseIntegerList("--agents", text);
    CheckAscending(values, text);
    const std::string again = segregation::IntegerListText(values);
    if (segregation::ParseIntegerList("--agents", again) != values) {
      Fail("a list's own text reads back otherwise", text, again);
    }
  } catch (const TOptionError& error) {
    CheckRefusal(error, "--agents", text);
  }
  try {
    CheckAscending(segregation::ParseSeedList("--run-seed", text), text);
  } catch (const TOptionError& error) {
    CheckRefusal(error, "--run-seed", text);
  }
}

void CommandLine(std::string_view text) {
  std::vector<std::string> words{"segregation-batch"};
  std::size_t start = 0;
  while (start < text.size() && words.size() < 40) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    if (end > start) {
      words.emplace_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  std::vector<const char*> arguments;
  for (const std::string& word : words) {
    arguments.push_back(word.c_str());
  }
  try {
    const segregation::TCommand command = segregation::ParseCommandLine(
        static_cast<int>(arguments.size()), arguments.data(), 12345, 2);
    const auto* options = std::get_if<segregation::TBatchOptions>(&command);
    if (options == nullptr) {
      return;
    }
    const std::string line = options->Sweep.OptionsText(options->Shard);
    const segregation::TBatchOptions again = segregation::ParseSweepOptions(line);
    if (again.Sweep.OptionsText(again.Shard) != line) {
      Fail("a sweep's options line reads back otherwise", text, line);
    }
  } catch (const TOptionError& error) {
    const std::string_view message = error.what();
    if (message.empty() || std::any_of(message.begin(), message.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x20;
        })) {
      Fail("a command line's refusal is empty or holds a control character", text, message);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Lists(text);
  CommandLine(text);
  return 0;
}
