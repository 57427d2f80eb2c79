#include "run_export.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

#include "experiment.h"
#include "number_text.h"
#include "records.h"

#ifndef SEGREGATION_VERSION
#define SEGREGATION_VERSION "unknown"
#endif

namespace segregation {

std::string RunDataFirstLine() {
  return std::string("# segregation ") + SEGREGATION_VERSION + " records " +
         std::to_string(RecordsVersion) + "\n";
}

std::string RunDataText(const TRunSettings& settings, std::uint64_t seed,
                        const std::vector<TStepRecord>& steps, bool cut) {
  std::string text = RunDataHead(settings, seed, steps, cut);
  AppendRunDataLines(text, steps, 0, steps.size());
  return text;
}

std::string RunDataHead(const TRunSettings& settings, std::uint64_t seed,
                        const std::vector<TStepRecord>& steps, bool cut) {
  const auto real = [](double value) { return FloatToStr(value, "."); };
  const auto comment = [](std::string_view name, const std::string& value) {
    return "# " + std::string(name) + ": " + value + "\n";
  };
  std::string text = RunDataFirstLine();
  text += comment(field::Agents, IntToStr(settings.Agents));
  text += comment(field::Centres, std::string(CentresName(settings.TenCenters)));
  text += comment(field::ThresholdEighths, IntToStr(settings.ThresholdEighths));
  text += comment(field::ThresholdPercent, real(settings.ThresholdPercent()));
  text += comment(field::Seed, std::to_string(seed));
  text += comment(field::MeanCenterDistanceUnit, "cells");
  // The threshold may be moved during a run: each move, at the first step judged by it.
  int eighths = settings.ThresholdEighths;
  for (const TStepRecord& step : steps) {
    if (step.ThresholdEighths != eighths) {
      eighths = step.ThresholdEighths;
      text += "# " + std::string(field::ThresholdEighths) + " from step " + IntToStr(step.Step) +
              ": " + IntToStr(eighths) + "\n";
    }
  }
  if (cut) {
    const int last = steps.empty() ? 0 : steps.back().Step;
    text +=
        "# cut after step " + IntToStr(last) + ": the run went on, its later steps are not kept\n";
  }
  text += std::string(field::Step) + "," + std::string(field::Satisfied) + "," +
          std::string(field::Unsatisfied) + "," + std::string(field::LikeShare) + "," +
          std::string(field::MeanCenterDistance) + "\n";
  return text;
}

namespace {

// The texts of the reals a run's lines have written lately, by the value's bits: a run's like
// shares and centre distances are ratios of small whole numbers and come again and again, and
// their shortest texts are worth not working out a second time.
class TRealTexts {
 public:
  std::string_view Of(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    TEntry& entry = entries_[(bits * 0x9E3779B97F4A7C15u) >> (64 - Bits)];
    if (!entry.Used || entry.Bits != bits) {
      const std::string text = FloatToStr(value, ".");
      entry.Used = text.size() <= sizeof entry.Text;
      entry.Bits = bits;
      entry.Length = static_cast<std::uint8_t>(std::min(text.size(), sizeof entry.Text));
      std::memcpy(entry.Text, text.data(), entry.Length);
      if (!entry.Used) {
        spare_ = text;
        return spare_;
      }
    }
    return {entry.Text, entry.Length};
  }

 private:
  static constexpr int Bits = 13;
  struct TEntry {
    std::uint64_t Bits = 0;
    bool Used = false;
    std::uint8_t Length = 0;
    char Text[32] = {};
  };
  std::vector<TEntry> entries_ = std::vector<TEntry>(std::size_t{1} << Bits);
  std::string spare_;
};

void AppendInteger(std::string& text, int value) {
  char digits[16];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
  text.append(digits, written.ptr);
}

}  // namespace

void AppendRunDataLines(std::string& text, const std::vector<TStepRecord>& steps,
                        std::size_t from, std::size_t to) {
  TRealTexts likeShares;
  TRealTexts distances;
  for (std::size_t i = from; i < std::min(to, steps.size()); ++i) {
    const TStepRecord& step = steps[i];
    AppendInteger(text, step.Step);
    text += ',';
    AppendInteger(text, step.Satisfied);
    text += ',';
    AppendInteger(text, step.Unsatisfied);
    text += ',';
    text.append(likeShares.Of(step.LikeShare));
    text += ',';
    text.append(distances.Of(step.MeanCenterDistance));
    text += '\n';
  }
}

}  // namespace segregation
