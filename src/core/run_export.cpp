#include "run_export.h"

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
  for (const TStepRecord& step : steps) {
    text += IntToStr(step.Step) + "," + IntToStr(step.Satisfied) + "," +
            IntToStr(step.Unsatisfied) + "," + real(step.LikeShare) + "," +
            real(step.MeanCenterDistance) + "\n";
  }
  return text;
}

}  // namespace segregation
