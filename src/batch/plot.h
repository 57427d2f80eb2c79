#pragma once

#include <string>
#include <vector>

#include "output_file.h"
#include "summary.h"
#include "sweep.h"

namespace segregation {

// The gnuplot script that draws a sweep: for each centre mode, against the setting that varies
// (the threshold, or else the agent count), the share of runs that stopped, the quartiles of
// steps to stop and the mean like share at the end. The figure goes to gnuplot's standard
// output, in SVG if `svg`, otherwise in PNG.
std::string PlotScript(const TSweepSpec& sweep, const std::vector<TSettingSummary>& summaries,
                       const std::string& title, bool svg);
// Whether a plot's file name asks for SVG (it ends in .svg, in any case).
bool IsSvgName(const std::string& path);

enum class TPlotResult { Drawn, NoGnuplot, Failed };

// Runs gnuplot, found on PATH, on the script, and writes the figure it draws to `out`. Drawn only
// when gnuplot ended well and drew something; whether `out` took it all, its Commit tells.
TPlotResult RunGnuplot(const std::string& script, TOutputFile& out);

}  // namespace segregation
