#include "merge.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <queue>

namespace segregation {
namespace {

// Where a record stands in the sweep's order: centres (ten first), agents, threshold, run, step.
using TRecordKey = std::array<std::int64_t, 5>;

// One input file, read a record at a time.
struct TRecordSource {
  std::string Path;
  std::ifstream Stream;
  std::string Header;
  std::string Line;
  TRecordKey Key{};
  long LineNumber = 0;
};

std::optional<std::int64_t> Whole(std::string_view text) {
  std::int64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || stop != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// The values of a record line in field order: CSV fields, or the values of a flat JSON object
// as the runner writes it (no comma or colon inside a value).
std::vector<std::string_view> Values(std::string_view line, bool json) {
  if (json) {
    if (line.size() < 2 || line.front() != '{' || line.back() != '}') {
      return {};
    }
    line = line.substr(1, line.size() - 2);
  }
  std::vector<std::string_view> values;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t comma = std::min(line.find(',', start), line.size());
    std::string_view value = line.substr(start, comma - start);
    if (json) {
      const std::size_t colon = value.find(':');
      value = colon == std::string_view::npos ? std::string_view() : value.substr(colon + 1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
    }
    values.push_back(value);
    start = comma + 1;
  }
  return values;
}

std::optional<TRecordKey> KeyOf(std::string_view line, bool json, bool series) {
  const std::vector<std::string_view> values = Values(line, json);
  if (values.size() != (series ? 11u : 13u)) {
    return std::nullopt;
  }
  const std::string_view centres = values[1];
  const auto agents = Whole(values[0]);
  const auto threshold = Whole(values[2]);
  const auto run = Whole(values[4]);
  const auto step = series ? Whole(values[6]) : std::optional<std::int64_t>(0);
  if ((centres != "ten" && centres != "middle") || !agents || !threshold || !run || !step) {
    return std::nullopt;
  }
  return TRecordKey{centres == "ten" ? 0 : 1, *agents, *threshold, *run, *step};
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

}  // namespace

void MergeRecordFiles(const std::vector<std::string>& paths, TOutputFile& out,
                      const std::atomic<bool>* stop) {
  std::vector<std::unique_ptr<TRecordSource>> sources;
  bool json = false;
  bool series = false;
  for (const std::string& path : paths) {
    auto source = std::make_unique<TRecordSource>();
    source->Path = path;
    source->Stream.open(path);
    if (!source->Stream) {
      throw TMergeError("cannot read " + Quoted(path) + ": " + std::strerror(errno));
    }
    std::string first;
    std::getline(source->Stream, first);
    source->LineNumber = 1;
    if (first.rfind("# segregation-batch ", 0) == 0) {
      std::string names;
      std::getline(source->Stream, names);
      source->LineNumber = 2;
      source->Header = first + "\n" + names + "\n";
      json = false;
    } else if (first.rfind("{\"sweep\":\"segregation-batch ", 0) == 0) {
      source->Header = first + "\n";
      json = true;
    } else {
      throw TMergeError(Quoted(path) + " is not a record file of segregation-batch");
    }
    if (!sources.empty() && source->Header != sources.front()->Header) {
      throw TMergeError(Quoted(path) + " holds another sweep or format than " +
                        Quoted(sources.front()->Path));
    }
    series = first.find(" --series") != std::string::npos;
    sources.push_back(std::move(source));
  }
  if (sources.empty()) {
    throw TMergeError("no files to merge");
  }

  // Reads a source's next record; false at its end.
  auto advance = [&](TRecordSource& source) {
    const TRecordKey before = source.Key;
    const bool hadRecord = source.LineNumber > (json ? 1 : 2);
    if (!std::getline(source.Stream, source.Line)) {
      if (source.Stream.bad()) {
        throw TMergeError("cannot read " + Quoted(source.Path));
      }
      return false;
    }
    ++source.LineNumber;
    const auto key = KeyOf(source.Line, json, series);
    if (!key) {
      throw TMergeError(Quoted(source.Path) + " line " + std::to_string(source.LineNumber) +
                        " is not a record");
    }
    if (hadRecord && !(before < *key)) {
      throw TMergeError(Quoted(source.Path) + " line " + std::to_string(source.LineNumber) +
                        " is out of the sweep's order");
    }
    source.Key = *key;
    return true;
  };

  using TEntry = std::pair<TRecordKey, std::size_t>;
  std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> next;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (advance(*sources[i])) {
      next.emplace(sources[i]->Key, i);
    }
  }
  out.Write(sources.front()->Header);
  std::optional<TEntry> last;
  while (!next.empty()) {
    if (stop != nullptr && stop->load()) {
      throw TMergeError("interrupted");
    }
    const TEntry entry = next.top();
    next.pop();
    if (last && last->first == entry.first) {
      throw TMergeError("the same record is in " + Quoted(sources[last->second]->Path) + " and " +
                        Quoted(sources[entry.second]->Path) + ": " + sources[entry.second]->Line);
    }
    TRecordSource& source = *sources[entry.second];
    out.Write(source.Line);
    out.Write("\n");
    last = entry;
    if (advance(source)) {
      next.emplace(source.Key, entry.second);
    }
  }
}

}  // namespace segregation
