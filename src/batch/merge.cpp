/*
 * Merges the record files of a sweep's shards into one and refuses, with a TMergeError, input that
 * does not fit. ReadHeader takes in a file's first lines; MergeRecords compares these headers,
 * makes sure that each shard is there once, and walks the runs in the sweep's order, fetching each
 * from its shard's file. TSweepCheck turns a line into a checked record and stores it in its
 * TSource. Each source holds one record read ahead: Next keeps it while Pending is set, and
 * MergeRecords clears Pending after writing the line. Record lines are copied as they were read,
 * not formatted anew.
 */
#include "merge.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "number_text.h"
#include "options.h"
#include "records.h"

namespace segregation {
namespace {

// Far above any line the runner writes (the longest is a first line with a long --run-seed list).
constexpr std::size_t MostLineBytes = std::size_t{64} << 20;

// How a line stopped: at its '\n', at the end of the file with characters already read, at the
// length limit, or with nothing left to read.
enum class TLineEnd { Whole, CutShort, TooLong, End };

// Reads the next line without its line end.
TLineEnd ReadLine(std::istream& in, std::string& line) {
  line.clear();
  // Reads from the buffer a character at a time, so that the length is bounded while reading and a
  // last line without '\n' can be told from a whole one.
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr) {
    return TLineEnd::End;
  }
  for (;;) {
    const auto c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // A file that closes with '\n' ends in End; any character after the last '\n' makes
      // CutShort.
      return line.empty() ? TLineEnd::End : TLineEnd::CutShort;
    }
    if (c == '\n') {
      return TLineEnd::Whole;
    }
    // Tested after the line end, so a line of just MostLineBytes characters is still whole.
    if (line.size() >= MostLineBytes) {
      return TLineEnd::TooLong;
    }
    line.push_back(static_cast<char>(c));
  }
}

// A member of a flat JSON object: its name, its value without quotes, and whether it was quoted.
struct TMember {
  // Both views point into the line that was parsed and hold only as long as it is unchanged.
  std::string_view Name;
  std::string_view Value;
  bool Quoted = false;
};

// Takes a quoted text without escapes or control characters from the front of `rest`.
std::optional<std::string_view> TakeQuoted(std::string_view& rest) {
  // On failure `rest` stays as it was. On success the text and both its quotes are gone from it:
  // "run":3 yields run and leaves :3.
  if (rest.empty() || rest.front() != '"') {
    return std::nullopt;
  }
  const std::size_t end = rest.find('"', 1);
  if (end == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view text = rest.substr(1, end - 1);
  // With backslashes refused, the quote found above cannot be an escaped one inside the text.
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20; })) {
    return std::nullopt;
  }
  rest.remove_prefix(end + 1);
  return text;
}

// The members of a flat JSON object as the runner writes it, {"name":value,...} without blanks,
// each value a quoted text without escapes or a bare number, true or false. Nothing for any
// other text.
std::optional<std::vector<TMember>> Members(std::string_view line) {
  if (line.size() < 2 || line.front() != '{' || line.back() != '}') {
    return std::nullopt;
  }
  std::string_view rest = line.substr(1, line.size() - 2);
  std::vector<TMember> members;
  // Each turn takes a name, a colon and a value, then stops at the end or steps over a comma.
  // {"a":1,"b":"x"} takes two turns. An empty object and a comma at the end are both refused,
  // because a turn must find a name.
  for (;;) {
    TMember member;
    const auto name = TakeQuoted(rest);
    if (!name || rest.empty() || rest.front() != ':') {
      return std::nullopt;
    }
    member.Name = *name;
    rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '"') {
      const auto value = TakeQuoted(rest);
      if (!value) {
        return std::nullopt;
      }
      member.Value = *value;
      member.Quoted = true;
    } else {
      // Without a further comma find gives npos, which min turns into the rest of the text.
      const std::size_t end = std::min(rest.find(','), rest.size());
      member.Value = rest.substr(0, end);
      rest.remove_prefix(end);
      const auto bare = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '.' || c == '+' || c == '-';
      };
      // Brackets, braces and blanks are not among the bare characters, so nested values and padded
      // ones are refused here.
      if (member.Value.empty() || !std::all_of(member.Value.begin(), member.Value.end(), bare)) {
        return std::nullopt;
      }
    }
    members.push_back(member);
    if (rest.empty()) {
      return members;
    }
    if (rest.front() != ',') {
      return std::nullopt;
    }
    rest.remove_prefix(1);
  }
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The `<=` yields the empty part after a closing separator: "a," gives "a" and "", and an empty
  // text gives one empty part. There is always one part more than there are separators.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Quoted(std::string_view text) {
  return "'" + Shown(text) + "'";
}

// Where a line of a file is, for messages: "'part1.csv' line 7".
std::string At(const std::string& name, long line) {
  return Quoted(name) + " line " + std::to_string(line);
}

std::string SettingText(const TRunSettings& settings) {
  return "centres " + std::string(CentresName(settings.TenCenters)) + ", " +
         std::to_string(settings.Agents) + " agents, threshold " +
         std::to_string(settings.ThresholdEighths) + "/8";
}

// One input, read a line at a time, with the record read last.
struct TSource {
  std::string Name;
  // Not owned; the stream must outlive the merge.
  std::istream* Stream = nullptr;
  // Overwritten by every NextLine, so views into it must not be kept across a read.
  std::string Line;
  // Counted from 1; 0 before anything is read.
  long LineNumber = 0;

  // From its first lines.
  bool Json = false;
  std::string Program;               // "segregation-batch 1.0"
  std::string Options;               // the sweep's options without the shard
  TBatchOptions Sweep;               // the sweep and the shard
  std::string UnitLine;              // CSV
  std::string NamesLine;             // CSV
  std::vector<std::size_t> Columns;  // CSV: the column of each field of FieldsOf(series)

  // The record read last, whether or not it is written yet.
  bool Pending = false;
  long RecordLine = 0;      // its line, 0 before the first record
  std::int64_t Place = -1;  // its run's place in the sweep's order
  int Step = 0;             // its step (step records)
  // 0 marks a step record at which its run may end before --max-steps.
  int Unsatisfied = 0;
};

// Reads a source's next line; false at the end. Refuses a line cut short or far too long.
bool NextLine(TSource& source) {
  const TLineEnd end = ReadLine(*source.Stream, source.Line);
  // The number is not raised at the end, so a message about a missing record names the last line
  // there is.
  if (end == TLineEnd::End) {
    return false;
  }
  ++source.LineNumber;
  // A cut line could still parse, as when a last value of 125 is cut to 12, so it is refused
  // before its fields are looked at.
  if (end == TLineEnd::CutShort) {
    throw TMergeError(At(source.Name, source.LineNumber) +
                      " is cut short: the file ends inside it");
  }
  if (end == TLineEnd::TooLong) {
    throw TMergeError(At(source.Name, source.LineNumber) + " is longer than any record line");
  }
  return true;
}

// Reads a file's first lines: the sweep line, and in CSV the unit and the field names.
void ReadHeader(TSource& source) {
  const std::string notRecords = Quoted(source.Name) + " is not a record file of segregation-batch";
  if (!NextLine(source)) {
    throw TMergeError(notRecords + ": it is empty");
  }
  std::string sweepLine;
  // The first characters settle the format for the whole file: "# " for CSV, an object that begins
  // with "sweep" for JSON lines.
  if (source.Line.rfind("# ", 0) == 0) {
    sweepLine = source.Line.substr(2);
  } else if (source.Line.rfind("{\"sweep\":", 0) == 0) {
    source.Json = true;
    const auto members = Members(source.Line);
    // Exactly two members, the sweep and then the unit; the prefix matched above already fixes the
    // first one's name.
    if (!members || members->size() != 2 || !(*members)[0].Quoted ||
        (*members)[1].Name != CentreDistanceUnitName) {
      throw TMergeError(At(source.Name, 1) + ": expected {\"sweep\":\"...\",\"" +
                        std::string(CentreDistanceUnitName) + "\":\"" +
                        std::string(CentreDistanceUnit) + "\"}");
    }
    // Checked apart from the line's shape, so that a file in another unit gets a message that says
    // so.
    if ((*members)[1].Value != CentreDistanceUnit || !(*members)[1].Quoted) {
      throw TMergeError(At(source.Name, 1) + ": mean_centre_distance in " +
                        Quoted((*members)[1].Value) + ", not in " +
                        std::string(CentreDistanceUnit));
    }
    // A copy, since the member is only a view into the source's line, which the next read
    // replaces.
    sweepLine = std::string((*members)[0].Value);
  } else {
    throw TMergeError(notRecords + ": its first line names no sweep");
  }

  // "segregation-batch VERSION records N OPTIONS"
  const std::vector<std::string_view> words = SplitAt(sweepLine, ' ');
  // Three words are enough here, so that a sweep line without a records version reaches the
  // message below that explains it.
  if (words.size() < 3 || words[0] != "segregation-batch" || words[1].empty()) {
    throw TMergeError(notRecords + ": its first line names no sweep");
  }
  if (words[2] != "records") {
    throw TMergeError(At(source.Name, 1) + ": records of format 1 (the line names no records " +
                      "version); this merge reads records " + std::to_string(RecordsVersion) +
                      " only");
  }
  const auto version = words.size() > 3 ? ReadWholeNumber(words[3], 0, 1'000'000) : std::nullopt;
  // At least five words, as words[4], the first of the options, is used below.
  if (!version || words.size() < 5) {
    throw TMergeError(notRecords + ": its first line names no records version");
  }
  if (*version != RecordsVersion) {
    throw TMergeError(At(source.Name, 1) + ": records " + std::to_string(*version) +
                      "; this merge reads records " + std::to_string(RecordsVersion) + " only");
  }
  source.Program = "segregation-batch " + Shown(words[1]);
  // The words are views into sweepLine, so the difference of the pointers is the offset at which
  // the options start. For version 1.0 and a one-digit N it is 32.
  const std::size_t optionsStart = words[4].data() - sweepLine.data();
  try {
    source.Sweep = ParseSweepOptions(std::string_view(sweepLine).substr(optionsStart));
  } catch (const TOptionError& error) {
    throw TMergeError(At(source.Name, 1) + ": " + error.what());
  }
  // Written anew from the parsed options and without the shard, so that files of different shards
  // can be compared as text.
  source.Options = source.Sweep.Sweep.OptionsText();
  // JSON lines have no more header. UnitLine, NamesLine and Columns stay empty, and the comparison
  // of field names in MergeRecords then finds them equal.
  if (source.Json) {
    return;
  }

  const std::string unitLine =
      "# " + std::string(CentreDistanceUnitName) + ": " + std::string(CentreDistanceUnit);
  // A file that ends after its first line gets the same message as one with another second line.
  if (!NextLine(source) || source.Line != unitLine) {
    throw TMergeError(At(source.Name, 2) + ": expected " + Quoted(unitLine));
  }
  source.UnitLine = source.Line;
  if (!NextLine(source)) {
    throw TMergeError(At(source.Name, 3) + ": expected the field names, found the file's end");
  }
  source.NamesLine = source.Line;
  const std::vector<TFieldSpec> fields = FieldsOf(source.Sweep.Sweep.Series);
  const std::vector<std::string_view> names = SplitAt(source.NamesLine, ',');
  // names.size() stands for "not found yet", as no column has that index. The columns may come in
  // any order: fields a and b under the header b,a give Columns 1 and 0.
  source.Columns.assign(fields.size(), names.size());
  for (std::size_t column = 0; column < names.size(); ++column) {
    const auto field = std::find_if(fields.begin(), fields.end(), [&](const TFieldSpec& spec) {
      return spec.Name == names[column];
    });
    if (field == fields.end()) {
      throw TMergeError(At(source.Name, 3) + ": " + Quoted(names[column]) +
                        " is not a field of these records");
    }
    std::size_t& at = source.Columns[static_cast<std::size_t>(field - fields.begin())];
    if (at != names.size()) {
      throw TMergeError(At(source.Name, 3) + ": " + Quoted(names[column]) + " is named twice");
    }
    at = column;
  }
  // With unknown and repeated names refused above, this leaves a header that names every field
  // exactly once.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (source.Columns[i] == names.size()) {
      throw TMergeError(At(source.Name, 3) + ": no field " + Quoted(fields[i].Name));
    }
  }
}

// The sweep the files hold, as merge checks their records against it.
class TSweepCheck {
 public:
  explicit TSweepCheck(const TBatchOptions& options)
      : spec_(options.Sweep), settings_(spec_.Settings()), fields_(FieldsOf(spec_.Series)) {
    for (std::size_t i = 0; i < settings_.size(); ++i) {
      const TRunSettings& s = settings_[i];
      index_[{s.TenCenters, s.Agents, s.ThresholdEighths}] = static_cast<std::int64_t>(i);
    }
  }

  const TSweepSpec& Spec() const { return spec_; }
  // Runs are numbered setting by setting: place = setting * Runs + run. With 10 runs of each
  // setting, place 23 is run 3 of setting 2, both counted from 0.
  std::int64_t Places() const { return static_cast<std::int64_t>(settings_.size()) * spec_.Runs; }
  const TRunSettings& SettingOf(std::int64_t place) const {
    return settings_[static_cast<std::size_t>(place / spec_.Runs)];
  }
  std::string RunText(std::int64_t place) const {
    return "run " + std::to_string(place % spec_.Runs) + " of " + SettingText(SettingOf(place));
  }

  // Reads and checks the record on the source's current line.
  void Read(TSource& source) const {
    // A function, so that the text is built only when a check fails.
    const auto where = [&] { return At(source.Name, source.LineNumber); };
    // In the order of fields_, whatever order the line has. The views point into source.Line.
    std::vector<std::string_view> values(fields_.size());
    if (source.Json) {
      const auto members = Members(source.Line);
      if (!members) {
        throw TMergeError(where() + " is not a record: expected one flat JSON object");
      }
      std::vector<bool> seen(fields_.size(), false);
      for (const TMember& member : *members) {
        const auto field = std::find_if(fields_.begin(), fields_.end(),
                                        [&](const TFieldSpec& f) { return f.Name == member.Name; });
        if (field == fields_.end()) {
          throw TMergeError(where() + ": " + Quoted(member.Name) +
                            " is not a field of these records");
        }
        const auto i = static_cast<std::size_t>(field - fields_.begin());
        if (seen[i]) {
          throw TMergeError(where() + ": " + Quoted(member.Name) + " is given twice");
        }
        // The centre mode is a word and must be quoted; numbers and truth values must be bare.
        if (member.Quoted != (field->Kind == TFieldKind::Word)) {
          throw TMergeError(where() + ": " + Quoted(member.Name) +
                            (member.Quoted ? " is quoted" : " is not quoted"));
        }
        seen[i] = true;
        values[i] = member.Value;
      }
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!seen[i]) {
          throw TMergeError(where() + ": no field " + Quoted(fields_[i].Name));
        }
      }
    } else {
      const std::vector<std::string_view> row = SplitAt(source.Line, ',');
      // Columns has an entry for every name in the header, so with equal sizes each index below is
      // inside the row.
      if (row.size() != source.Columns.size()) {
        throw TMergeError(where() + " is not a record: " + std::to_string(row.size()) +
                          " fields where the header names " +
                          std::to_string(source.Columns.size()));
      }
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        values[i] = row[source.Columns[i]];
      }
    }

    // Only whole numbers and seeds are stored; the slots of all other fields keep 0.
    std::array<std::int64_t, RecordFields.size()> numbers{};  // by TField
    const auto whole = [&](TField field) -> std::int64_t& {
      return numbers[static_cast<std::size_t>(field)];
    };
    bool tenCenters = true;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const std::string_view value = values[i];
      // Throws every time, so the values below are read only where the parse gave one.
      const auto refuse = [&](const char* what) {
        throw TMergeError(where() + ": " + Quoted(fields_[i].Name) + " holds " + Quoted(value) +
                          ", not " + what);
      };
      switch (fields_[i].Kind) {
        case TFieldKind::Whole: {
          // Bounded by the largest int, so that the casts to int further down lose nothing.
          const auto number = ReadWholeNumber(value, 0, std::numeric_limits<int>::max());
          if (!number) {
            refuse("a whole number from 0 to 2147483647");
          }
          whole(fields_[i].Field) = *number;
          break;
        }
        case TFieldKind::Seed: {
          const auto seed = ReadWholeNumber(value, 0, static_cast<std::int64_t>(LargestSeed));
          if (!seed) {
            refuse("a seed");
          }
          whole(fields_[i].Field) = *seed;
          break;
        }
        case TFieldKind::Word:
          if (value != "ten" && value != "middle") {
            refuse("ten or middle");
          }
          tenCenters = value == "ten";
          break;
        case TFieldKind::Truth:
          if (value != "true" && value != "false") {
            refuse("true or false");
          }
          break;
        case TFieldKind::Real:
          try {
            if (value.find(' ') != std::string_view::npos) {
              refuse("a number");
            }
            // Parsed only to see that it is a number; the result is dropped, and the line is
            // written with the text it came with.
            StrToFloat(value, ".");
          } catch (const TConversionError&) {
            refuse("a number");
          }
          break;
      }
    }

    // Agents and threshold are looked up together with the centre mode, so a record whose values
    // are valid one by one can still name a combination the sweep does not have.
    const auto setting = index_.find({tenCenters, static_cast<int>(whole(TField::Agents)),
                                      static_cast<int>(whole(TField::ThresholdEighths))});
    if (setting == index_.end()) {
      throw TMergeError(where() + ": a record of a setting that is not in the sweep (centres " +
                        (tenCenters ? "ten" : "middle") + ", " +
                        std::to_string(whole(TField::Agents)) + " agents, threshold " +
                        std::to_string(whole(TField::ThresholdEighths)) + "/8)");
    }
    const TRunSettings& settings = settings_[static_cast<std::size_t>(setting->second)];
    const std::int64_t run = whole(TField::Run);
    // The parse has already refused negative numbers, so only the upper bound is left to check.
    if (run >= spec_.Runs) {
      throw TMergeError(where() + ": run " + std::to_string(run) + ", but the sweep makes " +
                        std::to_string(spec_.Runs) + " runs of each setting");
    }
    const std::int64_t place = setting->second * spec_.Runs + run;
    const TShard shard = source.Sweep.Shard;
    // Places are dealt out to the shards in turn: of 4 shards, shard 3 holds places 3, 7, 11 and
    // so on, place 23 among them.
    if (place % shard.Count != shard.Index) {
      throw TMergeError(where() + ": " + RunText(place) + " belongs to shard " +
                        std::to_string(place % shard.Count) + "/" + std::to_string(shard.Count) +
                        ", not to this file's shard " + std::to_string(shard.Index) + "/" +
                        std::to_string(shard.Count));
    }
    // Worked out afresh from the sweep's options, so a record made with another seed is refused
    // even if its setting and run fit.
    const std::uint64_t seed = spec_.RunSeed(settings, static_cast<int>(run));
    if (static_cast<std::uint64_t>(whole(TField::Seed)) != seed) {
      throw TMergeError(where() + ": seed " + std::to_string(whole(TField::Seed)) +
                        " is not the seed " + std::to_string(seed) + " of " + RunText(place) +
                        " in this sweep");
    }
    // A step record gives its own step, a run record the number of steps the run took; both are
    // held to the same range.
    const TField stepField = spec_.Series ? TField::Step : TField::Steps;
    const std::int64_t step = whole(stepField);
    if (step < 1 || step > spec_.MaxSteps) {
      throw TMergeError(where() + ": " + (spec_.Series ? "step " : "steps ") +
                        std::to_string(step) + " outside 1 to the sweep's --max-steps " +
                        std::to_string(spec_.MaxSteps));
    }

    // Strictly after the file's record before, in the sweep's order.
    const auto key = std::make_pair(place, spec_.Series ? step : 0);
    // RecordLine is 0 until a record has been accepted. The pairs compare by place and then by
    // step; run records all use step 0, so two of the same place count as a repeat.
    if (source.RecordLine > 0) {
      const auto before =
          std::make_pair(source.Place, std::int64_t{spec_.Series ? source.Step : 0});
      if (key == before) {
        throw TMergeError(where() + " repeats the record of line " +
                          std::to_string(source.RecordLine));
      }
      if (key < before) {
        throw TMergeError(where() + " is out of the sweep's order: it belongs before line " +
                          std::to_string(source.RecordLine));
      }
    }
    // Stored only after every check has passed, so the source holds the record before until this
    // one is accepted.
    source.Pending = true;
    source.RecordLine = source.LineNumber;
    source.Place = place;
    source.Step = static_cast<int>(step);
    source.Unsatisfied = static_cast<int>(whole(TField::Unsatisfied));
  }

  // Reads the source's next record, if it has one.
  bool Next(TSource& source) const {
    // A record not yet written is kept, so Next can be called again without skipping anything;
    // MergeRecords relies on this after it has read past the end of a run.
    if (source.Pending) {
      return true;
    }
    if (!NextLine(source)) {
      return false;
    }
    Read(source);
    return true;
  }

 private:
  // Must stay declared before settings_ and fields_, which are initialised from it.
  TSweepSpec spec_;
  std::vector<TRunSettings> settings_;
  std::vector<TFieldSpec> fields_;
  std::map<std::tuple<bool, int, int>, std::int64_t> index_;
};

}  // namespace

// All headers are checked before the first write, but records are checked as they are passed on,
// so a TMergeError can come after part of the output has gone to `write`; the caller must then
// drop it. `stop` may be null.
void MergeRecords(const std::vector<TRecordInput>& inputs,
                  const std::function<void(std::string_view)>& write,
                  const std::atomic<bool>* stop) {
  if (inputs.empty()) {
    throw TMergeError("no files to merge");
  }
  // Sized once and not resized later, because `owners` keeps pointers into it.
  std::vector<TSource> sources(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    TSource& source = sources[i];
    source.Name = inputs[i].Name;
    source.Stream = inputs[i].Stream;
    ReadHeader(source);
    // The first file is compared with itself and passes; every later one is compared with it.
    const TSource& first = sources.front();
    const std::string at = At(source.Name, 1);
    if (source.Json != first.Json) {
      throw TMergeError(at + ": " + (source.Json ? "JSON lines" : "CSV") + ", but " +
                        Quoted(first.Name) + " is " + (first.Json ? "JSON lines" : "CSV"));
    }
    if (source.Program != first.Program) {
      throw TMergeError(at + ": written by " + source.Program + ", " + Quoted(first.Name) + " by " +
                        first.Program);
    }
    if (source.Options != first.Options) {
      throw TMergeError(at + ": a shard of another sweep than " + Quoted(first.Name) + " (" +
                        Quoted(source.Options) + " against " + Quoted(first.Options) + ")");
    }
    // The lines are copied unchanged under one header, so even the same fields in another order
    // would put values under the wrong names.
    if (source.NamesLine != first.NamesLine) {
      throw TMergeError(At(source.Name, 3) + ": other field names than in " + Quoted(first.Name));
    }
    const TShard shard = source.Sweep.Shard;
    if (shard.Count != first.Sweep.Shard.Count) {
      throw TMergeError(at + ": shard " + std::to_string(shard.Index) + "/" +
                        std::to_string(shard.Count) + " of a sweep split in " +
                        std::to_string(shard.Count) + ", but " + Quoted(first.Name) +
                        " is of one split in " + std::to_string(first.Sweep.Shard.Count));
    }
  }

  // Each shard once, none missing.
  const int count = sources.front().Sweep.Shard.Count;
  // Slot k points to the file of shard k. A slot already taken means a shard given twice, and one
  // left null a missing shard: files 0/3 and 2/3 alone leave slot 1 empty.
  std::vector<TSource*> owners(static_cast<std::size_t>(count), nullptr);
  for (TSource& source : sources) {
    TSource*& owner = owners[static_cast<std::size_t>(source.Sweep.Shard.Index)];
    if (owner != nullptr) {
      throw TMergeError(At(source.Name, 1) + ": shard " + std::to_string(source.Sweep.Shard.Index) +
                        "/" + std::to_string(count) + " again, as in " + Quoted(owner->Name));
    }
    owner = &source;
  }
  for (int k = 0; k < count; ++k) {
    if (owners[static_cast<std::size_t>(k)] == nullptr) {
      throw TMergeError("shard " + std::to_string(k) + "/" + std::to_string(count) +
                        " is missing: none of the files given holds it");
    }
  }

  const TSource& first = sources.front();
  // The first file's options serve for all, as they were found equal; the shard is taken from each
  // source when its records are read.
  const TSweepCheck check(first.Sweep);
  const bool series = check.Spec().Series;
  // Built from the options without the shard, so the merged file is headed as the whole sweep.
  const std::string sweepLine = SweepLine(first.Program, first.Options);
  if (first.Json) {
    write(RecordHeader(TRecordFormat::Jsonl, series, sweepLine));
  } else {
    write("# " + sweepLine + "\n" + first.UnitLine + "\n" + first.NamesLine + "\n");
  }

  // The runs in the sweep's order, each from the file of its shard.
  const std::int64_t places = check.Places();
  for (std::int64_t place = 0; place < places; ++place) {
    // Looked at once per run. The exception is the same type as for bad input, so the caller has
    // to check its flag to tell them apart.
    if (stop != nullptr && stop->load()) {
      throw TMergeError("interrupted");
    }
    // The same rule by which Read checks the shard: with 3 files, places 0, 1, 2 and 3 come from
    // shards 0, 1, 2 and 0.
    TSource& source = *owners[static_cast<std::size_t>(place % count)];
    if (!check.Next(source)) {
      throw TMergeError(Quoted(source.Name) + " ends at line " + std::to_string(source.LineNumber) +
                        ": the records of " + check.RunText(place) + " are missing");
    }
    if (source.Place != place) {
      throw TMergeError(At(source.Name, source.LineNumber) + ": " + check.RunText(source.Place) +
                        " where " + check.RunText(place) + " belongs: its records are missing " +
                        "or out of the sweep's order");
    }
    int expected = 1;
    for (;;) {
      // The steps of a run must go 1, 2, 3 and on without a gap.
      if (series && source.Step != expected) {
        throw TMergeError(At(source.Name, source.LineNumber) + ": step " +
                          std::to_string(source.Step) + " where step " + std::to_string(expected) +
                          " of " + check.RunText(place) + " belongs");
      }
      // Must come before the next call of Next, which overwrites the line.
      write(source.Line);
      write("\n");
      source.Pending = false;
      if (!series) {
        break;
      }
      // Saved for the message below, since reading ahead replaces both.
      const long lastLine = source.LineNumber;
      const int lastStep = source.Step;
      // A series may stop only where nobody is unsatisfied or the step limit is reached; an
      // earlier stop means that records were lost.
      const bool ended = source.Unsatisfied == 0 || lastStep == check.Spec().MaxSteps;
      // Only the next record shows that a run is over. If it belongs to another run it stays
      // pending until the outer loop comes to its place, `count` places or more further on.
      if (!check.Next(source) || source.Place != place) {
        if (!ended) {
          throw TMergeError(
              At(source.Name, lastLine) + ": " + check.RunText(place) + " ends at step " +
              std::to_string(lastStep) + ", neither stopped nor at --max-steps " +
              std::to_string(check.Spec().MaxSteps) + ": its later steps are missing");
        }
        break;
      }
      ++expected;
    }
  }
  // Each file has to be read to its end: Next also refuses a trailing line that is cut short or is
  // no record of this sweep.
  for (TSource& source : sources) {
    if (check.Next(source)) {
      throw TMergeError(At(source.Name, source.LineNumber) + ": a record after the sweep's end");
    }
  }
}

void MergeRecordFiles(const std::vector<std::string>& paths, TOutputFile& out,
                      const std::atomic<bool>* stop) {
  // Owns the streams that `inputs` points to. Each is allocated by itself, so its address stays
  // the same when the vector grows.
  std::vector<std::unique_ptr<std::ifstream>> files;
  std::vector<TRecordInput> inputs;
  for (const std::string& path : paths) {
    // Binary, so that the bytes reach the output without any translation of line ends.
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file) {
      throw TMergeError("cannot read " + Quoted(path) + ": " + std::strerror(errno));
    }
    inputs.push_back({path, file.get()});
    files.push_back(std::move(file));
  }
  MergeRecords(
      inputs, [&](std::string_view text) { out.Write(text); }, stop);
}

}  // namespace segregation
