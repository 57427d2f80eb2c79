// segregation-batch: runs the world without a window over the settings and runs of a sweep, and
// writes one record per run (or per step), a summary and, if asked, a figure.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <variant>

#include "merge.h"
#include "options.h"
#include "output_file.h"
#include "plot.h"
#include "random_source.h"
#include "summary.h"
#include "sweep.h"

namespace segregation {
namespace {

constexpr int UsageStatus = 2;
// A file that cannot be written, a merge refused, a plot that failed.
constexpr int FailureStatus = 1;

// Messages go to standard error, which leaves standard output to the text that main prints on
// request.
void Say(const std::string& text) {
  std::fprintf(stderr, "segregation-batch: %s\n", text.c_str());
}

// Follows the shells' convention of 128 plus the signal's number, so SIGINT, number 2, gives 130.
// Call it only once an interruption has been caught.
int InterruptedStatus() {
  Say("interrupted; no file written");
  return 128 + InterruptingSignal();
}

// The progress line on a terminal: runs done of all, the rate and the time left.
class TProgress {
 public:
  TProgress(std::int64_t total, bool shown) : total_(total), shown_(shown) {}

  void Show(std::int64_t finished) {
    if (!shown_) {
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Redraws at most four times a second, but the final count is shown however soon it comes.
    if (now - lastShown_ < std::chrono::milliseconds(250) && finished < total_) {
      return;
    }
    lastShown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(finished) / seconds : 0;
    std::fprintf(stderr, "\r%lld of %lld runs, %.1f runs/s", static_cast<long long>(finished),
                 static_cast<long long>(total_), rate);
    // 100 of 400 runs in 20 s make 5 runs/s and 60 s left. A rate of zero, before any run is
    // finished, would divide by zero.
    if (rate > 0 && finished < total_) {
      std::fprintf(stderr, ", %.0f s left", static_cast<double>(total_ - finished) / rate);
    }
    // Erases to the end of the line, where a longer text drawn before would otherwise show
    // through.
    std::fprintf(stderr, "\033[K");
    std::fflush(stderr);
  }
  void Clear() {
    if (shown_) {
      std::fprintf(stderr, "\r\033[K");
    }
  }
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::int64_t total_;
  bool shown_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastShown_{};
};

// Returns the exit status. Commit comes after the last input has been read and the last look at
// the interruption flag, so every earlier way out leaves the output uncommitted.
int Merge(const TMergeOptions& options) {
  CatchInterruptions();
  try {
    TOutputFile out(options.Out);
    MergeRecordFiles(options.Inputs, out, &Interrupted());
    // An interruption after the last line was read still leaves no file.
    if (Interrupted()) {
      return InterruptedStatus();
    }
    out.Commit();
  } catch (const TOutputError& error) {
    Say("merge: cannot write --out " + std::string(error.what()));
    return FailureStatus;
  } catch (const TMergeError& error) {
    // MergeRecords reports a stop as a TMergeError as well, so the flag tells an interruption from
    // a refused file.
    if (Interrupted()) {
      return InterruptedStatus();
    }
    Say(std::string("merge: ") + error.what());
    return FailureStatus;
  }
  return 0;
}

// Opens the outputs, makes the runs, draws the figure and commits the records, then the figure.
// Returns the exit status.
int Sweep(const TBatchOptions& options) {
  // Before any file is made, so that no interruption can leave one behind.
  CatchInterruptions();
  // Optional so that each file can be opened in a try block of its own, with its own message, and
  // still live until the end.
  std::optional<TOutputFile> out;
  std::optional<TOutputFile> plot;
  try {
    out.emplace(options.Out);
  } catch (const TOutputError& error) {
    Say("cannot write --out " + std::string(error.what()));
    return FailureStatus;
  }
  // Opened before the runs as well, so that a path that cannot be written is reported at once and
  // not after a long sweep.
  try {
    if (!options.Plot.empty()) {
      plot.emplace(options.Plot);
    }
  } catch (const TOutputError& error) {
    Say("cannot write --plot " + std::string(error.what()));
    return FailureStatus;
  }

  const TSweepPlan plan(options.Sweep, options.Shard);
  const std::string sweepLine =
      SweepLine(ProgramVersion(), options.Sweep.OptionsText(options.Shard));
  std::vector<TSettingSummary> summaries;
  // One summary per setting, in the plan's order, because Take finds them by the task's setting
  // number.
  for (const TRunSettings& settings : plan.Settings()) {
    summaries.emplace_back().Settings = settings;
  }
  TProgress progress(plan.Count(), !options.Quiet && isatty(STDERR_FILENO) != 0);

  out->Write(SweepRecordHeader(options.Sweep, options.Shard, options.Format));
  TSweepDriver driver;
  driver.Jobs = options.Jobs;
  driver.Format = options.Format;
  driver.Stop = &Interrupted();
  driver.Take = [&](const TRunOutcome& outcome) {
    out->Write(outcome.Text);
    summaries[static_cast<std::size_t>(outcome.Task.Setting)].Add(outcome.Record);
  };
  driver.Tick = [&](std::int64_t finished) { progress.Show(finished); };
  const bool complete = RunSweep(plan, driver);
  progress.Clear();
  // The flag is looked at too, for a signal that arrives when the last run is already made.
  if (!complete || Interrupted()) {
    return InterruptedStatus();
  }
  // Taken before the figure is drawn, so that gnuplot's time does not lower the rate reported
  // below.
  const double seconds = progress.Seconds();

  // The figure is drawn before either file is given its name, so that an interruption while
  // gnuplot draws leaves neither; a figure that cannot be drawn leaves the records written.
  std::optional<TPlotResult> drawn;
  if (plot) {
    drawn = RunGnuplot(PlotScript(options.Sweep, summaries, sweepLine, IsSvgName(options.Plot)),
                       *plot);
  }
  if (Interrupted()) {
    return InterruptedStatus();
  }
  try {
    // The records go first: if they cannot be committed, the figure is not committed either.
    out->Commit();
  } catch (const TOutputError& error) {
    Say("cannot write the records to " + std::string(error.what()));
    return FailureStatus;
  }

  int status = 0;
  if (drawn) {
    switch (*drawn) {
      case TPlotResult::Drawn:
        try {
          plot->Commit();
        } catch (const TOutputError& error) {
          Say("cannot write the plot to " + std::string(error.what()));
          status = FailureStatus;
        }
        break;
      // A missing gnuplot leaves the status at 0, while one that fails sets it to 1; the records
      // are committed in both cases.
      case TPlotResult::NoGnuplot:
        Say("gnuplot was not found on PATH; no plot written to '" + options.Plot + "'");
        break;
      case TPlotResult::Failed:
        Say("gnuplot failed; no plot written to '" + options.Plot + "'");
        status = FailureStatus;
        break;
    }
  }

  if (!options.Quiet) {
    // Names the seed even when it came from the clock, as that is what a repeat of the sweep
    // needs.
    std::string text =
        options.Sweep.RunSeeds.empty()
            ? "sweep seed " + std::to_string(options.Sweep.Seed) +
                  (options.SeedGiven ? "" : " (from the clock; --seed repeats it)")
            : "run seeds " + std::to_string(options.Sweep.RunSeeds.size()) + " given";
    if (options.Shard.Count > 1) {
      text += ", shard " + std::to_string(options.Shard.Index) + "/" +
              std::to_string(options.Shard.Count);
    }
    std::fprintf(stderr, "%s\n%s", text.c_str(), SummaryTable(summaries).c_str());
    std::fprintf(stderr, "%lld runs in %.1f s (%.1f runs/s) on %d threads\n",
                 static_cast<long long>(plan.Count()), seconds,
                 seconds > 0 ? static_cast<double>(plan.Count()) / seconds : 0.0, options.Jobs);
  }
  return status;
}

}  // namespace
}  // namespace segregation

int main(int argc, char** argv) {
  using namespace segregation;
  // The standard lets this be 0 when the number is unknown; one core is then assumed.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  TCommand command;
  try {
    command = ParseCommandLine(argc, argv, TRandomSource::ClockSeed(), cores > 0 ? cores : 1);
  } catch (const TOptionError& error) {
    Say(error.what());
    return UsageStatus;
  }
  if (const auto* information = std::get_if<TInformation>(&command)) {
    std::fputs(information->Text.c_str(), stdout);
    return 0;
  }
  if (const auto* merge = std::get_if<TMergeOptions>(&command)) {
    return Merge(*merge);
  }
  // The two other kinds of command have returned by now; std::get would throw if the variant held
  // anything but sweep options.
  return Sweep(std::get<TBatchOptions>(command));
}
