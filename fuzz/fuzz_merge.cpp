// Fuzz target for the merge's reader of record files. The input holds up to three files, apart
// at a line "\f\n"; they are merged under the names a, b and c. A merge either succeeds or is
// refused with a TMergeError whose message names a file (or the shard missing), never anything
// else. A merged file is a whole unsharded sweep: merged again alone it gives itself, and it has
// as many records as the files given.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "merge.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view input, std::string_view detail = "") {
  std::fprintf(stderr, "merge fault: %s\n  input (%zu bytes): '", what, input.size());
  std::fwrite(input.data(), 1, input.size(), stderr);
  std::fprintf(stderr, "'\n  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// Merges the texts as files named a, b, c; the merged text, or nothing when refused.
bool Merge(const std::vector<std::string>& texts, std::string& merged, std::string_view input) {
  std::vector<std::istringstream> streams;
  streams.reserve(texts.size());
  std::vector<segregation::TRecordInput> inputs;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    streams.emplace_back(texts[i]);
    inputs.push_back({std::string(1, static_cast<char>('a' + i)), &streams.back()});
  }
  merged.clear();
  try {
    segregation::MergeRecords(inputs, [&](std::string_view text) { merged += text; });
    return true;
  } catch (const segregation::TMergeError& error) {
    const std::string_view message = error.what();
    if (!(message.starts_with("'a'") || message.starts_with("'b'") || message.starts_with("'c'") ||
          message.starts_with("shard "))) {
      Fail("a refusal names no file", input, message);
    }
    for (const char c : message) {
      if (static_cast<unsigned char>(c) < 0x20) {
        Fail("a refusal holds a control character", input, message);
      }
    }
    return false;
  }
}

std::size_t RecordLines(const std::string& text) {
  std::size_t records = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    records +=
        !(line.starts_with("#") || line.starts_with("agents,") || line.starts_with("{\"sweep\""));
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;
  std::size_t start = 0;
  while (texts.size() < 3) {
    const std::size_t apart = input.find("\f\n", start);
    if (apart == std::string_view::npos || texts.size() == 2) {
      texts.emplace_back(input.substr(start));
      break;
    }
    texts.emplace_back(input.substr(start, apart - start));
    start = apart + 2;
  }
  std::string merged;
  if (!Merge(texts, merged, input)) {
    return 0;
  }
  std::size_t given = 0;
  for (const std::string& text : texts) {
    given += RecordLines(text);
  }
  if (RecordLines(merged) != given) {
    Fail("the merged file has another number of records", input, merged);
  }
  std::string again;
  if (!Merge({merged}, again, input) || again != merged) {
    Fail("a merged file merged alone is not itself", input, merged);
  }
  return 0;
}
