// The sweep's figure: what it is drawn against, its panels, series, titles and points, read from
// the gnuplot script the runner makes and from the texts of the SVG gnuplot draws from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "batch_program.h"
#include "plot.h"

namespace segregation {
namespace {

using test::BatchProgram;
using test::TFinished;

TRunRecord Ran(bool stopped, int steps, double likeShare) {
  TRunRecord run;
  run.Stopped = stopped;
  run.Steps = steps;
  run.Last.LikeShare = likeShare;
  return run;
}

TSweepSpec Sweep(std::vector<int> agents, std::vector<int> thresholds,
                 std::vector<bool> tenCentres = {true}) {
  TSweepSpec sweep;
  sweep.Agents = std::move(agents);
  sweep.ThresholdEighths = std::move(thresholds);
  sweep.TenCenters = std::move(tenCentres);
  sweep.Runs = 2;
  return sweep;
}

// Each setting's summary of two runs: one stopped after 10 + the threshold steps, one not, and
// a like share at the end of 50 + the agent count / 100 %.
std::vector<TSettingSummary> Summaries(const TSweepSpec& sweep) {
  std::vector<TSettingSummary> summaries;
  for (const TRunSettings& settings : sweep.Settings()) {
    TSettingSummary& summary = summaries.emplace_back();
    summary.Settings = settings;
    const double likeShare = 50 + settings.Agents / 100;
    summary.Add(Ran(true, 10 + settings.ThresholdEighths, likeShare));
    summary.Add(Ran(false, 100, likeShare));
  }
  return summaries;
}

// The data blocks of a script, by name: "$line0" -> its rows.
std::map<std::string, std::string> DataBlocks(const std::string& script) {
  std::map<std::string, std::string> blocks;
  const std::regex block(R"((\$line\d+) << EOD\n([^]*?)EOD\n)");
  for (std::sregex_iterator it(script.begin(), script.end(), block), end; it != end; ++it) {
    blocks[(*it)[1]] = (*it)[2];
  }
  return blocks;
}

struct TAxisCase {
  const char* Name;
  TSweepSpec Sweep;
  std::string XLabel;
  // Each line's title and its rows: x, runs stopped (%), steps q1 median q3, like share.
  std::vector<std::pair<std::string, std::string>> Lines;
};

void PrintTo(const TAxisCase& c, std::ostream* out) {
  *out << c.Name;
}

class FigureAxis : public ::testing::TestWithParam<TAxisCase> {};

// Drawn against the threshold, or else the agent count: whichever varies, the threshold when
// both do (a line for each agent count) or neither does.
TEST_P(FigureAxis, IsTheSettingThatVaries) {
  const TAxisCase& c = GetParam();
  const std::string script = PlotScript(c.Sweep, Summaries(c.Sweep), "the title", true);
  EXPECT_NE(script.find("set xlabel '" + c.XLabel + "'"), std::string::npos) << script;
  const auto blocks = DataBlocks(script);
  ASSERT_EQ(blocks.size(), c.Lines.size()) << script;
  for (std::size_t i = 0; i < c.Lines.size(); ++i) {
    const std::string name = "$line" + std::to_string(i);
    EXPECT_EQ(blocks.at(name), c.Lines[i].second) << name;
    // Each of the three panels draws the line under its title.
    const std::string drawn = name + " using ";
    const std::string titled = "title '" + c.Lines[i].first + "'";
    std::size_t panels = 0;
    for (std::size_t at = script.find(drawn); at != std::string::npos;
         at = script.find(drawn, at + 1)) {
      const std::string rest =
          script.substr(at, std::min(script.find(", $line", at), script.find('\n', at)) - at);
      EXPECT_NE(rest.find(titled), std::string::npos) << rest;
      ++panels;
    }
    EXPECT_EQ(panels, 3u) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, FigureAxis,
    ::testing::Values(TAxisCase{"OneSetting",
                                Sweep({800}, {3}),
                                "threshold (eighths)",
                                {{"ten centres", "3 50 13 13 13 58\n"}}},
                      TAxisCase{"Thresholds",
                                Sweep({800}, {2, 5}, {true, false}),
                                "threshold (eighths)",
                                {{"ten centres", "2 50 12 12 12 58\n5 50 15 15 15 58\n"},
                                 {"middle centre", "2 50 12 12 12 58\n5 50 15 15 15 58\n"}}},
                      TAxisCase{"AgentCounts",
                                Sweep({200, 1400}, {4}),
                                "agents",
                                {{"ten centres", "200 50 14 14 14 52\n1400 50 14 14 14 64\n"}}},
                      TAxisCase{
                          "Both",
                          Sweep({200, 1400}, {1, 4}),
                          "threshold (eighths)",
                          {{"ten centres, 200 agents", "1 50 11 11 11 52\n4 50 14 14 14 52\n"},
                           {"ten centres, 1400 agents", "1 50 11 11 11 64\n4 50 14 14 14 64\n"}}}),
    [](const auto& named) { return std::string(named.param.Name); });

// The texts of an SVG's text elements, in the order drawn.
std::vector<std::string> Texts(const std::string& svg) {
  std::vector<std::string> texts;
  const std::regex text(R"(<text[^>]*>([^<]*)</text>)");
  for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it) {
    std::string shown = (*it)[1];
    shown.erase(0, shown.find_first_not_of(' '));
    texts.push_back(shown);
  }
  return texts;
}

long Count(const std::vector<std::string>& texts, const std::string& text) {
  return std::count(texts.begin(), texts.end(), text);
}

// The figure gnuplot draws: the sweep's options as its title, three panels with their scales,
// each with a line per centre mode named in its key, against the thresholds of the sweep.
TEST_F(BatchProgram, DrawsEachPanelWithItsTitlesScalesAndLines) {
  const TFinished finished =
      Run({"--runs", "3", "--threshold", "0:4:2", "--centres", "both", "--max-steps", "100",
           "--seed", "1", "--quiet", "--out", "x.csv", "--plot", "x.svg"});
  ASSERT_EQ(finished.Status, 0) << finished.Err;
  const std::string csv = Read(folder_ / "x.csv");
  const std::vector<std::string> texts = Texts(Read(folder_ / "x.svg"));
  EXPECT_EQ(texts.front(), csv.substr(2, csv.find('\n') - 2)) << "the title: the sweep's line";
  EXPECT_EQ(Count(texts, "runs stopped (%)"), 1);
  EXPECT_EQ(Count(texts, "steps to stop (median, quartiles)"), 1);
  EXPECT_EQ(Count(texts, "like share at the end (%)"), 1);
  EXPECT_EQ(Count(texts, "threshold (eighths)"), 3);
  EXPECT_EQ(Count(texts, "agents"), 0);
  EXPECT_EQ(Count(texts, "ten centres"), 3);
  EXPECT_EQ(Count(texts, "middle centre"), 3);
  for (const char* tick : {"1", "2", "3", "4"}) {
    EXPECT_EQ(Count(texts, tick), 3) << "threshold " << tick << " on each panel's scale";
  }
  EXPECT_EQ(Count(texts, "105"), 0) << "the shares' scales end at 100";
  EXPECT_EQ(Count(texts, "100"), 2) << "runs stopped and like share";

  // Against the agent count where only it varies; a panel without any stopped run says so.
  const TFinished noStop = Run({"--runs", "3", "--agents", "100,400", "--threshold", "8",
                                "--max-steps", "20", "--seed", "1", "--quiet", "--plot", "y.svg"});
  ASSERT_EQ(noStop.Status, 0) << noStop.Err;
  const std::vector<std::string> agents = Texts(Read(folder_ / "y.svg"));
  EXPECT_EQ(Count(agents, "agents"), 3);
  EXPECT_EQ(Count(agents, "threshold (eighths)"), 0);
  EXPECT_EQ(Count(agents, "no run stopped within the step limit"), 1);
  EXPECT_EQ(Count(agents, "ten centres"), 2) << "no line of steps to stop";
  EXPECT_EQ(Count(agents, "middle centre"), 0);
}

// A PNG of the figure's size, 900 x 1050 pixels.
TEST_F(BatchProgram, DrawsAPngWhereTheNameAsksForOne) {
  const TFinished finished = Run({"--runs", "2", "--max-steps", "50", "--seed", "1", "--quiet",
                                  "--out", "x.csv", "--plot", "x.PNG"});
  ASSERT_EQ(finished.Status, 0) << finished.Err;
  const std::string png = Read(folder_ / "x.PNG");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x84\0\0\x04\x1a", 8)) << "900 x 1050";
}

}  // namespace
}  // namespace segregation
