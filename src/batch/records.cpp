/*
 * Formats the records of a sweep as text, in CSV or JSON lines. RecordHeader gives the opening
 * lines, and each Append function builds one TRecordLine on the caller's string, adds the run's
 * keys and then the measures. CSV rows carry no names, so the order of calls in the Append
 * functions has to match the order in FieldNames. Nothing is written to a file here; the text only
 * grows in the string.
 */
#include "records.h"

#include "number_text.h"

namespace segregation {
namespace {

// Writes the fields of one record, in CSV or as one JSON object on a line.
class TRecordLine {
 public:
  TRecordLine(std::string& out, TRecordFormat format) : out_(out), format_(format) {
    if (format_ == TRecordFormat::Jsonl) {
      out_ += '{';
    }
  }
  // The record is closed when the object goes out of scope, so the string holds a whole line only
  // after that. In the Append functions this happens on return.
  ~TRecordLine() { out_ += format_ == TRecordFormat::Jsonl ? "}\n" : "\n"; }
  TRecordLine(const TRecordLine&) = delete;
  TRecordLine& operator=(const TRecordLine&) = delete;

  // A number or a JSON literal (true, false), written as it is.
  void Bare(std::string_view name, std::string_view text) {
    Name(name);
    out_ += text;
  }
  void Integer(std::string_view name, std::int64_t value) { Bare(name, IntToStr(value)); }
  void Unsigned(std::string_view name, std::uint64_t value) { Bare(name, std::to_string(value)); }
  void Real(std::string_view name, double value) { Bare(name, FloatToStr(value, ".")); }
  void Truth(std::string_view name, bool value) { Bare(name, value ? "true" : "false"); }
  // A word, quoted in JSON.
  void Word(std::string_view name, std::string_view text) {
    Name(name);
    if (format_ == TRecordFormat::Jsonl) {
      out_ += '"';
      out_ += text;
      out_ += '"';
    } else {
      out_ += text;
    }
  }

 private:
  void Name(std::string_view name) {
    // The comma goes before each field but the first, so no record ends in one. For a field x with
    // value 5 that is not the first, JSON gets ,"x":5 and CSV gets ,5.
    if (!first_) {
      out_ += ',';
    }
    first_ = false;
    if (format_ == TRecordFormat::Jsonl) {
      out_ += '"';
      out_ += name;
      out_ += "\":";
    }
  }

  std::string& out_;
  TRecordFormat format_;
  bool first_ = true;
};

// The keys every record starts with: which setting and which run.
void RunKeys(TRecordLine& line, const TRunSettings& settings, int run, std::uint64_t seed) {
  line.Integer(field::Agents, settings.Agents);
  line.Word(field::Centres, CentresName(settings.TenCenters));
  line.Integer(field::ThresholdEighths, settings.ThresholdEighths);
  line.Real(field::ThresholdPercent, settings.ThresholdPercent());
  line.Integer(field::Run, run);
  line.Unsigned(field::Seed, seed);
}

// A series has 6 + 1 + 4 = 11 columns, one step to a row. Whole runs have 6 + 2 + 4 + 1 = 13,
// since they give the stop and step count instead of the step, and end with the first like share.
std::string FieldNames(bool series) {
  std::string names;
  for (const std::string_view name : {field::Agents, field::Centres, field::ThresholdEighths,
                                      field::ThresholdPercent, field::Run, field::Seed}) {
    names += name;
    names += ',';
  }
  if (series) {
    names += field::Step;
  } else {
    names += field::Stopped;
    names += ',';
    names += field::Steps;
  }
  for (const std::string_view name :
       {field::Satisfied, field::Unsatisfied, field::LikeShare, field::MeanCenterDistance}) {
    names += ',';
    names += name;
  }
  if (!series) {
    names += ',';
    names += field::FirstLikeShare;
  }
  return names;
}

}  // namespace

std::string RecordHeader(TRecordFormat format, bool series, std::string_view sweep) {
  if (format == TRecordFormat::Jsonl) {
    // The sweep line holds no quote or backslash: program name, version and options.
    return "{\"sweep\":\"" + std::string(sweep) + "\"}\n";
  }
  // The names come on the second line, so a CSV reader has to skip the "#" line first.
  return "# " + std::string(sweep) + "\n" + FieldNames(series) + "\n";
}

void AppendRunRecord(std::string& out, TRecordFormat format, const TRunSettings& settings, int run,
                     const TRunRecord& record) {
  TRecordLine line(out, format);
  RunKeys(line, settings, run, record.Seed);
  line.Truth(field::Stopped, record.Stopped);
  line.Integer(field::Steps, record.Steps);
  line.Integer(field::Satisfied, record.Last.Satisfied);
  line.Integer(field::Unsatisfied, record.Last.Unsatisfied);
  line.Real(field::LikeShare, record.Last.LikeShare);
  line.Real(field::MeanCenterDistance, record.Last.MeanCenterDistance);
  // Last, because FieldNames adds this column after the measures that both kinds of record share.
  line.Real(field::FirstLikeShare, record.FirstLikeShare);
}

void AppendStepRecord(std::string& out, TRecordFormat format, const TRunSettings& settings, int run,
                      std::uint64_t seed, const TStepRecord& step) {
  TRecordLine line(out, format);
  RunKeys(line, settings, run, seed);
  line.Integer(field::Step, step.Step);
  line.Integer(field::Satisfied, step.Satisfied);
  line.Integer(field::Unsatisfied, step.Unsatisfied);
  line.Real(field::LikeShare, step.LikeShare);
  line.Real(field::MeanCenterDistance, step.MeanCenterDistance);
}

}  // namespace segregation
