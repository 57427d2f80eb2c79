/*
 * Turns the results of runs and steps into text, as CSV lines or as one JSON object per line,
 * appended to a string the caller owns. RecordHeader gives the opening lines around a sweep line,
 * and AppendRunRecord and AppendStepRecord then add one line each. Both pack their values into a
 * TRecordValues for AppendRecord, which walks the RecordFields table and writes through a
 * TRecordLine. Header and records pick fields from that table by the same test, so CSV columns
 * match their names only if the header was made with the format and series of the records below
 * it.
 */
#include "records.h"

#include "number_text.h"

#ifndef SEGREGATION_VERSION
#define SEGREGATION_VERSION "unknown"
#endif

namespace segregation {

std::string ProgramVersion() {
  return std::string("segregation-batch ") + SEGREGATION_VERSION;
}

namespace {

// Writes the fields of one record, in CSV or as one JSON object on a line.
class TRecordLine {
 public:
  TRecordLine(std::string& out, TRecordFormat format) : out_(out), format_(format) {
    if (format_ == TRecordFormat::Jsonl) {
      out_ += '{';
    }
  }
  // The end of the record is written on destruction, so the line is complete only once the object
  // goes out of scope. A copy would write that end a second time, hence no copying.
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
  // The separator is fixed to a point: a comma would split the value into two CSV fields and break
  // the JSON number.
  void Real(std::string_view name, double value) { Bare(name, FloatToStr(value, ".")); }
  void Truth(std::string_view name, bool value) { Bare(name, value ? "true" : "false"); }
  // A word, quoted in JSON.
  void Word(std::string_view name, std::string_view text) {
    // The text goes in unescaped, so it must hold no quote or backslash, and no comma in CSV.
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
  // Puts a comma before every field but the first. In CSV that is all it writes, as the names
  // stand in the header.
  void Name(std::string_view name) {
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

// What one record is made of: a run's or a step's.
struct TRecordValues {
  const TRunSettings& Settings;
  int Run;
  std::uint64_t Seed;
  // Null for a step record.
  const TRunRecord* Whole;  // a run record's
  const TStepRecord& Step;  // a step record's step, or a run record's last step
};

void AppendRecord(std::string& out, TRecordFormat format, bool series,
                  const TRecordValues& values) {
  TRecordLine line(out, format);
  for (const TFieldSpec& spec : RecordFields) {
    // The fields that read Whole below (Stopped, Steps, FirstLikeShare) are marked in the table as
    // absent from step records, so this test also keeps the null pointer from being followed. A
    // new field that reads Whole must be marked the same way.
    if (!(series ? spec.InStepRecords : spec.InRunRecords)) {
      continue;
    }
    const std::string_view name = spec.Name;
    switch (spec.Field) {
      case TField::Agents:
        line.Integer(name, values.Settings.Agents);
        break;
      case TField::Centres:
        line.Word(name, CentresName(values.Settings.TenCenters));
        break;
      case TField::ThresholdEighths:
        line.Integer(name, values.Settings.ThresholdEighths);
        break;
      case TField::ThresholdPercent:
        line.Real(name, values.Settings.ThresholdPercent());
        break;
      case TField::Run:
        line.Integer(name, values.Run);
        break;
      case TField::Seed:
        line.Unsigned(name, values.Seed);
        break;
      case TField::Stopped:
        line.Truth(name, values.Whole->Stopped);
        break;
      case TField::Steps:
        line.Integer(name, values.Whole->Steps);
        break;
      case TField::Step:
        line.Integer(name, values.Step.Step);
        break;
      // From here on, a run record shows the state at its last step, except for FirstLikeShare.
      case TField::Satisfied:
        line.Integer(name, values.Step.Satisfied);
        break;
      case TField::Unsatisfied:
        line.Integer(name, values.Step.Unsatisfied);
        break;
      case TField::LikeShare:
        line.Real(name, values.Step.LikeShare);
        break;
      case TField::MeanCenterDistance:
        line.Real(name, values.Step.MeanCenterDistance);
        break;
      case TField::FirstLikeShare:
        line.Real(name, values.Whole->FirstLikeShare);
        break;
    }
  }
}

}  // namespace

std::vector<TFieldSpec> FieldsOf(bool series) {
  std::vector<TFieldSpec> fields;
  for (const TFieldSpec& spec : RecordFields) {
    if (series ? spec.InStepRecords : spec.InRunRecords) {
      fields.push_back(spec);
    }
  }
  return fields;
}

std::string SweepLine(std::string_view program, std::string_view options) {
  return std::string(program) + " records " + std::to_string(RecordsVersion) + " " +
         std::string(options);
}

std::string RecordHeader(TRecordFormat format, bool series, std::string_view sweepLine) {
  // In JSON lines `series` changes nothing here, since each record carries its own field names.
  if (format == TRecordFormat::Jsonl) {
    // The sweep line holds no quote or backslash: program name, version and options.
    return "{\"sweep\":\"" + std::string(sweepLine) + "\",\"" +
           std::string(CentreDistanceUnitName) + "\":\"" + std::string(CentreDistanceUnit) +
           "\"}\n";
  }
  std::string names;
  for (const TFieldSpec& spec : FieldsOf(series)) {
    names += (names.empty() ? "" : ",") + std::string(spec.Name);
  }
  return "# " + std::string(sweepLine) + "\n# " + std::string(CentreDistanceUnitName) + ": " +
         std::string(CentreDistanceUnit) + "\n" + names + "\n";
}

void AppendRunRecord(std::string& out, TRecordFormat format, const TRunSettings& settings, int run,
                     const TRunRecord& record) {
  AppendRecord(out, format, false, {settings, run, record.Seed, &record, record.Last});
}

void AppendStepRecord(std::string& out, TRecordFormat format, const TRunSettings& settings, int run,
                      std::uint64_t seed, const TStepRecord& step) {
  AppendRecord(out, format, true, {settings, run, seed, nullptr, step});
}

}  // namespace segregation
