#pragma once

#include <string>
#include <vector>

#include "summary.h"
#include "sweep.h"

namespace segregation {

// The gnuplot script that draws a sweep into `output` (PNG or SVG, by its extension): for each
// centre mode, against the setting that varies (the threshold, or else the agent count), the
// share of runs that stopped, the quartiles of steps to stop and the mean like share at the end.
// The figure is written to `output`, in SVG if `svg`, otherwise in PNG.
std::string PlotScript(const TSweepSpec& sweep, const std::vector<TSettingSummary>& summaries,
                       const std::string& title, const std::string& output, bool svg);
// Whether a plot's file name asks for SVG (it ends in .svg, in any case).
bool IsSvgName(const std::string& path);

enum class TPlotResult { Drawn, NoGnuplot, Failed };

// Runs gnuplot, found on PATH, on the script.
TPlotResult RunGnuplot(const std::string& script);

}  // namespace segregation
