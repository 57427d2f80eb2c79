// The page's sweeps: the core's sweep behind a small C interface, loaded by the page's experiment
// section (which reads the settings' texts, writes the records' header and sums up the runs of
// each setting) and by each of its workers (which make runs). Both set up the same sweep from the
// same texts, so that a run's index names the same run in every copy of the module. Texts cross
// the interface as UTF-8 in the module's memory, numbers as doubles in arrays read in place.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records.h"
#include "summary.h"
#include "sweep.h"
#include "sweep_settings.h"

namespace {

using namespace segregation;

// What the page wrote for the next call, and what the last call has to say back.
std::string input;
std::string output;
std::string message;

std::optional<TSweepPlan> plan;
TRecordFormat format = TRecordFormat::Csv;
TRunOutcome outcome;
std::vector<TSettingSummary> summaries;

// A run's outcome as numbers, in the order the page reads them (sweep.js names the places).
enum TOutcomeField {
  OutcomeSetting,
  OutcomeRun,
  OutcomeSeed,
  OutcomeStopped,
  OutcomeSteps,
  OutcomeSatisfied,
  OutcomeUnsatisfied,
  OutcomeLikeShare,
  OutcomeMeanCenterDistance,
  OutcomeThresholdEighths,
  OutcomeFirstLikeShare,
  OutcomeFields
};
std::array<double, OutcomeFields> outcomeNumbers{};

// A setting's summary as numbers; a value that has none (the steps of a setting with no run that
// stopped) is NaN.
enum TSummaryField {
  SummaryRuns,
  SummaryStoppedShare,
  SummaryStepsQ1,
  SummaryStepsMedian,
  SummaryStepsQ3,
  SummaryLikeShareMean,
  SummaryLikeShareStandardError,
  SummaryLikeShareQ1,
  SummaryLikeShareMedian,
  SummaryLikeShareQ3,
  SummaryMeanCenterDistance,
  SummaryFields
};
std::array<double, SummaryFields> summaryNumbers{};

// The texts the page's fields hold, in the order it writes them into the input.
enum TSettingText { TextAgents, TextThresholds, TextRuns, TextMaxSteps, TextSeed, Texts };

std::string_view Piece(const int* bytes, int which) {
  std::size_t start = 0;
  for (int i = 0; i < which; ++i) {
    start += static_cast<std::size_t>(bytes[i]);
  }
  return std::string_view(input).substr(start, static_cast<std::size_t>(bytes[which]));
}

int ReadRuns(std::string_view text) {
  return ReadCount("--runs", text, 1, std::numeric_limits<int>::max());
}
int ReadMaxSteps(std::string_view text) {
  return ReadCount("--max-steps", text, 1, std::numeric_limits<int>::max());
}

// Reads one field's text as the runner reads its option; false with the runner's message.
bool Check(int field, std::string_view text) {
  try {
    switch (field) {
      case TextAgents:
        ReadAgents(text);
        break;
      case TextThresholds:
        ReadThresholds(text);
        break;
      case TextRuns:
        ReadRuns(text);
        break;
      case TextMaxSteps:
        ReadMaxSteps(text);
        break;
      default:
        ReadOneSeed("--seed", text);
        break;
    }
  } catch (const TOptionError& error) {
    message = error.what();
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

// Room for `bytes` bytes of UTF-8 (its end marked by a zero byte), read by the next call that
// takes texts.
char* sw_input(int bytes) {
  input.assign(static_cast<std::size_t>(std::max(bytes, 0)) + 1, '\0');
  return input.data();
}

const char* sw_message() {
  return message.c_str();
}

// Reads the input as the text of one field (0 agents, 1 thresholds, 2 runs, 3 step limit,
// 4 seed). Returns 1 when the runner would take it, 0 when not: sw_message() says why.
int sw_check(int field, int bytes) {
  return Check(field, std::string_view(input).substr(0, static_cast<std::size_t>(bytes))) ? 1 : 0;
}

// Reads the input as a number of workers, as the runner reads its threads (--jobs), from 1 to
// `most`. Returns 1 when taken, 0 when not: sw_message() says why.
int sw_check_jobs(int bytes, int most) {
  try {
    ReadCount("--jobs", std::string_view(input).substr(0, static_cast<std::size_t>(bytes)), 1, most);
  } catch (const TOptionError& error) {
    message = error.what();
    return 0;
  }
  return 1;
}

// Sets up the sweep of the input's texts (agents, thresholds, runs, step limit and seed, their
// lengths in that order), the centre mode ("ten", "middle" or "both", 0 to 2), one record per
// step or per run, and CSV or JSON lines. Returns 1 when every text was taken; 0 when one was
// refused (the sweep set up before stays): sw_message() has the runner's message for the first.
int sw_set_sweep(int agentsBytes, int thresholdsBytes, int runsBytes, int maxStepsBytes,
                 int seedBytes, int centres, int series, int jsonLines) {
  const int bytes[Texts] = {agentsBytes, thresholdsBytes, runsBytes, maxStepsBytes, seedBytes};
  for (int field = 0; field < Texts; ++field) {
    if (!Check(field, Piece(bytes, field))) {
      return 0;
    }
  }
  TSweepSpec spec;
  spec.Agents = ReadAgents(Piece(bytes, TextAgents));
  spec.ThresholdEighths = ReadThresholds(Piece(bytes, TextThresholds));
  spec.TenCenters = CentresOf(centres == 1 ? "middle" : centres == 2 ? "both" : "ten");
  spec.Runs = ReadRuns(Piece(bytes, TextRuns));
  spec.MaxSteps = ReadMaxSteps(Piece(bytes, TextMaxSteps));
  spec.Seed = ReadOneSeed("--seed", Piece(bytes, TextSeed));
  spec.Series = series != 0;
  plan.emplace(spec);
  format = jsonLines != 0 ? TRecordFormat::Jsonl : TRecordFormat::Csv;
  summaries.assign(plan->Settings().size(), TSettingSummary{});
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    summaries[i].Settings = plan->Settings()[i];
  }
  return 1;
}

// The sweep's runs (a whole number, exact in a double) and settings.
double sw_run_count() {
  return static_cast<double>(plan->Count());
}
int sw_setting_count() {
  return static_cast<int>(plan->Settings().size());
}
int sw_setting_agents(int setting) {
  return plan->Settings()[static_cast<std::size_t>(setting)].Agents;
}
int sw_setting_ten_centres(int setting) {
  return plan->Settings()[static_cast<std::size_t>(setting)].TenCenters ? 1 : 0;
}
int sw_setting_threshold(int setting) {
  return plan->Settings()[static_cast<std::size_t>(setting)].ThresholdEighths;
}

// The lines the sweep's record file starts with, as the runner writes them.
const char* sw_header() {
  output = SweepRecordHeader(plan->Spec(), TShard{}, format);
  return output.c_str();
}
// The runner's options that make this sweep: "--agents 800 --centres ten ...".
const char* sw_options() {
  output = plan->Spec().OptionsText();
  return output.c_str();
}

// Makes run `index` of the sweep (in the sweep's order) and returns its records as text;
// sw_outcome() holds its numbers.
const char* sw_make_run(double index) {
  const TRunTask task = plan->Task(static_cast<std::int64_t>(index));
  MakeRunOutcome(*plan, format, task, outcome);
  const TRunRecord& record = outcome.Record;
  outcomeNumbers = {static_cast<double>(task.Setting),
                    static_cast<double>(task.Run),
                    static_cast<double>(record.Seed),
                    record.Stopped ? 1.0 : 0.0,
                    static_cast<double>(record.Steps),
                    static_cast<double>(record.Last.Satisfied),
                    static_cast<double>(record.Last.Unsatisfied),
                    record.Last.LikeShare,
                    record.Last.MeanCenterDistance,
                    static_cast<double>(record.Last.ThresholdEighths),
                    record.FirstLikeShare};
  return outcome.Text.c_str();
}

// A run's numbers: after sw_make_run, that run's; the page writes a worker's run into it for
// sw_summary_add.
double* sw_outcome() {
  return outcomeNumbers.data();
}

// Adds the run whose numbers sw_outcome() holds to its setting's summary. Runs are added in the
// sweep's order, so that the figures are the runner's to the last bit.
void sw_summary_add() {
  TRunRecord record;
  record.Seed = static_cast<std::uint64_t>(outcomeNumbers[OutcomeSeed]);
  record.Stopped = outcomeNumbers[OutcomeStopped] != 0;
  record.Steps = static_cast<int>(outcomeNumbers[OutcomeSteps]);
  record.Last.Step = record.Steps;
  record.Last.Satisfied = static_cast<int>(outcomeNumbers[OutcomeSatisfied]);
  record.Last.Unsatisfied = static_cast<int>(outcomeNumbers[OutcomeUnsatisfied]);
  record.Last.LikeShare = outcomeNumbers[OutcomeLikeShare];
  record.Last.MeanCenterDistance = outcomeNumbers[OutcomeMeanCenterDistance];
  record.Last.ThresholdEighths = static_cast<int>(outcomeNumbers[OutcomeThresholdEighths]);
  record.FirstLikeShare = outcomeNumbers[OutcomeFirstLikeShare];
  summaries[static_cast<std::size_t>(outcomeNumbers[OutcomeSetting])].Add(record);
}

// What the runs of a setting added so far came to, as numbers (sweep.js names the places).
const double* sw_summary(int setting) {
  const TSettingSummary& summary = summaries[static_cast<std::size_t>(setting)];
  const double none = std::numeric_limits<double>::quiet_NaN();
  const auto steps = summary.StepQuartiles();
  const auto likeShares = summary.LikeShareQuartiles();
  const bool runs = summary.Runs > 0;
  summaryNumbers = {static_cast<double>(summary.Runs),
                    summary.StoppedShare(),
                    steps ? (*steps)[0] : none,
                    steps ? (*steps)[1] : none,
                    steps ? (*steps)[2] : none,
                    runs ? summary.MeanLikeShare() : none,
                    summary.LikeShareStandardError().value_or(none),
                    likeShares ? (*likeShares)[0] : none,
                    likeShares ? (*likeShares)[1] : none,
                    likeShares ? (*likeShares)[2] : none,
                    runs ? summary.MeanCenterDistance() : none};
  return summaryNumbers.data();
}
}
