#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run.h"

namespace segregation {

// The first line of the run data every front end exports: the program, its version and the
// records' format version ("# segregation 1.0 records 3").
std::string RunDataFirstLine();

// The steps of a run as comma-separated values, as every front end exports them: the first line
// above, comment lines ("# ") with the settings the run was set up with and its seed, the unit
// of the centre distance, every move of the threshold during the run ("# threshold_eighths from
// step 41: 5", at the first step judged by it), and the step the records were cut at if they
// were; then a header line and one line per step, in the field names and number texts of the
// experiments' per-step records.
std::string RunDataText(const TRunSettings& settings, std::uint64_t seed,
                        const std::vector<TStepRecord>& steps, bool cut);

// The same text in parts, for a front end that hands a long run's text on piece by piece: the
// comment lines and the header line, then the lines of steps[from] to steps[to - 1] appended to
// `text`. The head followed by the lines of every step is RunDataText.
std::string RunDataHead(const TRunSettings& settings, std::uint64_t seed,
                        const std::vector<TStepRecord>& steps, bool cut);
void AppendRunDataLines(std::string& text, const std::vector<TStepRecord>& steps,
                        std::size_t from, std::size_t to);

// The lines of a run's steps written part by part as AppendRunDataLines writes them, keeping the
// texts of the reals it has written from one part to the next.
class TRunDataLines {
 public:
  TRunDataLines();
  ~TRunDataLines();
  TRunDataLines(const TRunDataLines&) = delete;
  TRunDataLines& operator=(const TRunDataLines&) = delete;

  // Appends the lines of steps[from] to steps[to - 1] to `text`.
  void Append(std::string& text, const std::vector<TStepRecord>& steps, std::size_t from,
              std::size_t to);

 private:
  class TRealTexts;
  std::unique_ptr<TRealTexts> likeShares_;
  std::unique_ptr<TRealTexts> distances_;
};

}  // namespace segregation
