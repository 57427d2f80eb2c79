#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "experiment.h"

namespace segregation {

enum class TRecordFormat { Csv, Jsonl };

// The version of the records' format, written in every file's first line. It goes up whenever
// the same run could be recorded differently: a field added, removed, renamed or measured in
// another way, or a seed that gives another run. Files of different versions are never merged.
// Version 3: the run data the window and the page export name the program and this version on
// their first line; the runs and the fields are those of version 2.
inline constexpr int RecordsVersion = 3;

// The unit of mean_centre_distance, which every file states: in CSV a comment line
// "# mean_centre_distance_unit: cells", in JSON lines a field of the first object.
inline constexpr std::string_view CentreDistanceUnitName = "mean_centre_distance_unit";
inline constexpr std::string_view CentreDistanceUnit = "cells";

// The fields of the records, in the order they are written.
enum class TField {
  Agents,
  Centres,
  ThresholdEighths,
  ThresholdPercent,
  Run,
  Seed,
  Stopped,
  Steps,
  Step,
  Satisfied,
  Unsatisfied,
  LikeShare,
  MeanCenterDistance,
  FirstLikeShare
};

// What a field's value is: a whole number, a word (quoted in JSON), a real, true or false, or a
// seed (a whole number from 0 to LargestSeed).
enum class TFieldKind { Whole, Word, Real, Truth, Seed };

// A field, its name, its kind, and which records hold it: a run's record, a step's (--series),
// or both.
struct TFieldSpec {
  TField Field;
  std::string_view Name;
  TFieldKind Kind;
  bool InRunRecords;
  bool InStepRecords;
};

// The one table of the records' fields, which the writer follows and merge reads by name.
inline constexpr std::array<TFieldSpec, 14> RecordFields{{
    {TField::Agents, field::Agents, TFieldKind::Whole, true, true},
    {TField::Centres, field::Centres, TFieldKind::Word, true, true},
    {TField::ThresholdEighths, field::ThresholdEighths, TFieldKind::Whole, true, true},
    {TField::ThresholdPercent, field::ThresholdPercent, TFieldKind::Real, true, true},
    {TField::Run, field::Run, TFieldKind::Whole, true, true},
    {TField::Seed, field::Seed, TFieldKind::Seed, true, true},
    {TField::Stopped, field::Stopped, TFieldKind::Truth, true, false},
    {TField::Steps, field::Steps, TFieldKind::Whole, true, false},
    {TField::Step, field::Step, TFieldKind::Whole, false, true},
    {TField::Satisfied, field::Satisfied, TFieldKind::Whole, true, true},
    {TField::Unsatisfied, field::Unsatisfied, TFieldKind::Whole, true, true},
    {TField::LikeShare, field::LikeShare, TFieldKind::Real, true, true},
    {TField::MeanCenterDistance, field::MeanCenterDistance, TFieldKind::Real, true, true},
    {TField::FirstLikeShare, field::FirstLikeShare, TFieldKind::Real, true, false},
}};

// The fields of run records, or with `series` of step records, in the order they are written.
std::vector<TFieldSpec> FieldsOf(bool series);

// The program's name and version, as the runner's --version and every record file's first line
// give them ("segregation-batch 1.0"), whichever front end writes the file.
std::string ProgramVersion();

// The line that names a sweep in its file: the program and its version, the records' version
// and the options that make the sweep again ("segregation-batch 1.0 records 3 --agents ...").
std::string SweepLine(std::string_view program, std::string_view options);

// The lines a record file starts with: the sweep line (a "#" comment in CSV, the "sweep" of an
// object in JSON lines), the unit of the centre distance (a comment in CSV, a field of that
// object in JSON lines), then in CSV the field names.
std::string RecordHeader(TRecordFormat format, bool series, std::string_view sweepLine);

// Appends the record of a whole run: the fields of FieldsOf(false).
void AppendRunRecord(std::string& out, TRecordFormat format, const TRunSettings& settings, int run,
                     const TRunRecord& record);

// Appends the record of one step: the fields of FieldsOf(true).
void AppendStepRecord(std::string& out, TRecordFormat format, const TRunSettings& settings, int run,
                      std::uint64_t seed, const TStepRecord& step);

}  // namespace segregation
