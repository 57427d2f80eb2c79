/*
 * Turns the summaries of a sweep into a gnuplot script and runs gnuplot on it. PlotScript gathers
 * the data rows into one inline block per line of the figure, then has three stacked panels draw
 * from those same blocks. RunGnuplot puts the script in a temporary file, starts gnuplot with its
 * standard output on a pipe, and copies what arrives to the output file. The caller still has to
 * commit that file.
 */
#include "plot.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "number_text.h"

extern char** environ;

namespace segregation {
namespace {

// A text in gnuplot's single quotes, where a quote is written twice.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c;
    if (c == '\'') {
      quoted += '\'';
    }
  }
  return quoted + "'";
}

std::string Number(double value) {
  return FloatToStr(value, ".");
}

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The <= lets an empty last folder count. With "/a:" the first pass tries /a and sets start to
  // 3, the text's length; the second finds no colon, takes an empty folder and tries the current
  // one.
  while (start <= folders.size()) {
    const std::size_t colon = std::min(folders.find(':', start), folders.size());
    std::string folder = folders.substr(start, colon - start);
    start = colon + 1;
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

}  // namespace

bool IsSvgName(const std::string& path) {
  if (path.size() < 4) {
    return false;
  }
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) {
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return end == ".svg";
}

std::string PlotScript(const TSweepSpec& sweep, const std::vector<TSettingSummary>& summaries,
                       const std::string& title, bool svg) {
  // The agent count becomes the x axis only when the thresholds do not vary and there is not
  // exactly one agent count. That is why otherVaries can be false whenever byThreshold is.
  const bool byThreshold = sweep.ThresholdEighths.size() > 1 || sweep.Agents.size() == 1;
  // One line per centre mode and value of the other setting when that varies too.
  const bool otherVaries = byThreshold ? sweep.Agents.size() > 1 : false;
  std::map<std::tuple<int, int>, std::string> lines;  // (centres, other value) -> data rows
  std::map<std::tuple<int, int>, bool> stops;         // whether any of a line's runs stopped
  // Starting with least above most marks that no setting had runs; the x range is then left out.
  double least = 1e9;
  double most = -1e9;
  for (const TSettingSummary& s : summaries) {
    if (s.Runs == 0) {
      continue;
    }
    const int other = otherVaries ? s.Settings.Agents : 0;
    const double x = byThreshold ? s.Settings.ThresholdEighths : s.Settings.Agents;
    least = std::min(least, x);
    most = std::max(most, x);
    const auto quartiles = s.StepQuartiles();
    // Columns of a row: 1 the x value, 2 the percentage stopped, 3 to 5 the quartiles, 6 the like
    // share. The "using" texts below depend on this order, and NaN is what the script declares as
    // missing.
    std::string row = Number(x) + " " + Number(100 * s.StoppedShare());
    for (int q = 0; q < 3; ++q) {
      row += " " + (quartiles ? Number((*quartiles)[static_cast<std::size_t>(q)]) : "NaN");
    }
    row += " " + Number(s.MeanLikeShare()) + "\n";
    // Ten centres get key 0, so the map's order puts their lines before those of the middle
    // centre. Rows keep the order of the summaries, which is the order gnuplot joins the points
    // in.
    lines[{s.Settings.TenCenters ? 0 : 1, other}] += row;
    stops[{s.Settings.TenCenters ? 0 : 1, other}] |= quartiles.has_value();
  }

  std::string script;
  script += svg ? "set terminal svg size 900,1050 dynamic font 'sans,11'\n"
                : "set terminal pngcairo size 900,1050 font 'sans,10'\n";
  script += "set output\n";
  script += "set termoption noenhanced\nset datafile missing 'NaN'\n";
  // A margin around the settings, so that a single one still makes an x range.
  const double margin = most > least ? (most - least) / 20 : (byThreshold ? 1 : 50);
  if (most >= least) {
    script += "set xrange [" + Number(least - margin) + ":" + Number(most + margin) + "]\n";
  }
  struct TBlock {
    std::string Name, Title;
    bool Stops;
  };
  std::vector<TBlock> blocks;
  int index = 0;
  for (const auto& [key, rows] : lines) {
    const auto [centres, other] = key;
    const std::string name = "$line" + std::to_string(index++);
    script += name + " << EOD\n" + rows + "EOD\n";
    std::string label = centres == 0 ? "ten centres" : "middle centre";
    if (otherVaries) {
      label += ", " + std::to_string(other) + " agents";
    }
    blocks.push_back({name, label, stops[key]});
  }
  const char* colours[] = {"#d62728", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
  // gnuplot refuses a line without a single point: lines with no stopped run are left out of the
  // steps, and a panel left without lines says why.
  auto plot = [&](const std::string& columns, const std::string& style, bool stoppedOnly) {
    std::string command;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (stoppedOnly && !blocks[i].Stops) {
        continue;
      }
      // The colour goes by the block's index, not by how many lines were drawn, so a line keeps
      // its colour in each panel even when others are skipped. The seventh line takes the first
      // colour again.
      command += (command.empty() ? "plot " : ", ") + blocks[i].Name + " using " + columns +
                 " with " + style + " lw 2 pt 7 ps 0.8 lc rgb '" + colours[i % 6] + "' title " +
                 Quote(blocks[i].Title);
    }
    if (command.empty()) {
      // The constant -1 lies below the y range, so only the label shows. The label is removed
      // afterwards, or it would appear in the next panel too.
      return std::string(
          "set label 1 'no run stopped within the step limit' at graph 0.5,0.5 "
          "center\nset yrange [0:1]\nplot -1 notitle\nunset label 1\n");
    }
    return command + "\n";
  };
  script += "set multiplot layout 3,1 title " + Quote(title) + "\n";
  script += "set key outside right top\nset grid\nset lmargin 12\nset rmargin 28\n";
  script +=
      byThreshold ? "set xlabel 'threshold (eighths)'\nset xtics 1\n" : "set xlabel 'agents'\n";
  script += "set ylabel 'runs stopped (%)'\nset yrange [0:105]\n";
  script += plot("1:2", "linespoints", false);
  script += "set ylabel 'steps to stop (median, quartiles)'\nset yrange [0:*]\n";
  // Error lines take x, y, low and high: the median in column 4, then the lower and upper
  // quartiles in columns 3 and 5.
  script += plot("1:4:3:5", "yerrorlines", true);
  script += "set ylabel 'like share at the end (%)'\nset yrange [0:100]\n";
  script += plot("1:6", "linespoints", false);
  script += "unset multiplot\nset output\n";
  return script;
}

TPlotResult RunGnuplot(const std::string& script, TOutputFile& out) {
  const std::string gnuplot = FindOnPath("gnuplot");
  if (gnuplot.empty()) {
    return TPlotResult::NoGnuplot;
  }
  const char* folder = std::getenv("TMPDIR");
  std::string scriptPath = std::string(folder != nullptr ? folder : "/tmp") + "/sweep.gp.XXXXXX";
  // mkstemp writes the name it chose over the X's, so scriptPath holds the real path from here on.
  const int descriptor = mkstemp(scriptPath.data());
  if (descriptor < 0) {
    return TPlotResult::Failed;
  }
  const bool written =
      write(descriptor, script.data(), script.size()) == static_cast<ssize_t>(script.size());
  const bool closed = close(descriptor) == 0;
  int status = -1;
  std::size_t drawn = 0;
  int figure[2] = {-1, -1};
  if (written && closed && pipe(figure) == 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end; both original descriptors are
    // then closed there as surplus.
    posix_spawn_file_actions_adddup2(&actions, figure[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, figure[0]);
    posix_spawn_file_actions_addclose(&actions, figure[1]);
    const char* arguments[] = {gnuplot.c_str(), scriptPath.c_str(), nullptr};
    pid_t child = 0;
    const bool started = posix_spawn(&child, gnuplot.c_str(), &actions, nullptr,
                                     const_cast<char**>(arguments), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read below would never see the end of the
    // data.
    close(figure[1]);
    if (started) {
      // The figure as gnuplot writes it; the output file's own checks catch a failed write.
      char buffer[1 << 16];
      for (;;) {
        const ssize_t got = read(figure[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
          continue;
        }
        if (got <= 0) {
          break;
        }
        out.Write(std::string_view(buffer, static_cast<std::size_t>(got)));
        drawn += static_cast<std::size_t>(got);
      }
      // Waiting comes after the pipe is drained: a gnuplot blocked on a full pipe would never end.
      // A wait broken off by a signal is taken up again.
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
    close(figure[0]);
  }
  unlink(scriptPath.c_str());
  // An exit status of 0 with no bytes drawn still counts as Failed, as does a script that could
  // not be written whole.
  return drawn > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TPlotResult::Drawn
                                                                    : TPlotResult::Failed;
}

}  // namespace segregation
