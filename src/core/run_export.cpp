#include "run_export.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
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

void AppendInteger(std::string& text, int value) {
  char digits[16];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
  text.append(digits, written.ptr);
}

}  // namespace

// The texts of the reals a column has written, by the value's bits: a run's like shares and
// centre distances are ratios of small whole numbers and come again and again (some sixteen
// thousand like shares in a million steps of 800 agents), and their shortest texts are worth
// not working out a second time. An open table that doubles while it is half full, up to
// MostTexts texts; past those it starts afresh.
class TRunDataLines::TRealTexts {
 public:
  std::string_view Of(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::size_t slot = SlotOf(bits);
    while (slots_[slot].Length != 0) {
      if (slots_[slot].Bits == bits) {
        return {pool_.data() + slots_[slot].Offset, slots_[slot].Length};
      }
      slot = (slot + 1) & (slots_.size() - 1);
    }
    if (2 * (count_ + 1) > slots_.size()) {
      if (slots_.size() < 2 * MostTexts) {
        Grow();
      } else {
        slots_.assign(slots_.size(), TSlot{});
        pool_.clear();
        count_ = 0;
      }
      slot = SlotOf(bits);
      while (slots_[slot].Length != 0) {
        slot = (slot + 1) & (slots_.size() - 1);
      }
    }
    const std::string text = FloatToStr(value, ".");
    slots_[slot] = {bits, static_cast<std::uint32_t>(pool_.size()),
                    static_cast<std::uint32_t>(text.size())};
    pool_ += text;
    ++count_;
    return {pool_.data() + slots_[slot].Offset, text.size()};
  }

 private:
  static constexpr std::size_t MostTexts = std::size_t{1} << 14;
  struct TSlot {
    std::uint64_t Bits = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;  // 0: no text here (a real's text is never empty)
  };

  std::size_t SlotOf(std::uint64_t bits) const {
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15u) >> 32) & (slots_.size() - 1);
  }
  void Grow() {
    std::vector<TSlot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const TSlot& entry : old) {
      if (entry.Length != 0) {
        std::size_t slot = SlotOf(entry.Bits);
        while (slots_[slot].Length != 0) {
          slot = (slot + 1) & (slots_.size() - 1);
        }
        slots_[slot] = entry;
      }
    }
  }

  std::vector<TSlot> slots_ = std::vector<TSlot>(std::size_t{1} << 10);
  std::string pool_;
  std::size_t count_ = 0;
};

TRunDataLines::TRunDataLines()
    : likeShares_(std::make_unique<TRealTexts>()), distances_(std::make_unique<TRealTexts>()) {}
TRunDataLines::~TRunDataLines() = default;

void TRunDataLines::Append(std::string& text, const std::vector<TStepRecord>& steps,
                           std::size_t from, std::size_t to) {
  to = std::min(to, steps.size());
  if (from < to) {
    text.reserve(text.size() + (to - from) * 40);  // a line of 800 agents is some 38 bytes
  }
  for (std::size_t i = from; i < to; ++i) {
    const TStepRecord& step = steps[i];
    AppendInteger(text, step.Step);
    text += ',';
    AppendInteger(text, step.Satisfied);
    text += ',';
    AppendInteger(text, step.Unsatisfied);
    text += ',';
    text.append(likeShares_->Of(step.LikeShare));
    text += ',';
    text.append(distances_->Of(step.MeanCenterDistance));
    text += '\n';
  }
}

void AppendRunDataLines(std::string& text, const std::vector<TStepRecord>& steps,
                        std::size_t from, std::size_t to) {
  TRunDataLines().Append(text, steps, from, to);
}

}  // namespace segregation
