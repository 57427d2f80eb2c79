// The page's model: the world the page shows, driven through a small C interface that the page's
// JavaScript calls. Texts cross it as UTF-8 in the module's memory; so do the cells' looks and the
// cells a step changed, which the page reads in place.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_model.h"
#include "records.h"
#include "run_link.h"

namespace {

segregation::TPageModel& Model() {
  static segregation::TPageModel model;
  return model;
}

// What the page wrote for the next call, and what the last call has to say back.
std::string input;
std::string output;

const char* Output(std::string text) {
  output = std::move(text);
  return output.c_str();
}

// The run the last link read names, or the message of the part it refused.
segregation::TRunSettings linked;
std::string linkMessage;

}  // namespace

extern "C" {

// Room for `bytes` bytes of UTF-8 (its end marked by a zero byte), read by the next call that
// takes a text.
char* sg_input(int bytes) {
  input.assign(static_cast<std::size_t>(std::max(bytes, 0)) + 1, '\0');
  return input.data();
}

// A new run with the agent count typed (the input's first countBytes bytes), the centre mode, the
// threshold and, when seedBytes is not negative, the seed typed (the next seedBytes bytes); from
// the clock otherwise. Returns 1 when the run was set up, 0 when a value was refused: the run
// goes on as it was and sg_message() says why.
int sg_new_run(int countBytes, int tenCenters, int thresholdEighths, int seedBytes) {
  const std::string_view all(input.data(), input.size());
  const std::string_view count = all.substr(0, static_cast<std::size_t>(countBytes));
  std::optional<std::string_view> seed;
  if (seedBytes >= 0) {
    seed = all.substr(static_cast<std::size_t>(countBytes), static_cast<std::size_t>(seedBytes));
  }
  return Model().NewRun(count, tenCenters != 0, thresholdEighths, seed) ? 1 : 0;
}

const char* sg_message() {
  return Model().Message().c_str();
}

void sg_step() {
  Model().Step();
}

// How many cells look different since the last look or setup.
int sg_look() {
  return Model().Look();
}

const std::int32_t* sg_changed_cells() {
  return Model().ChangedCells().data();
}
const std::uint8_t* sg_cell_looks() {
  return Model().CellLooks().data();
}
int sg_columns() {
  return Model().Columns();
}
int sg_rows() {
  return Model().Rows();
}

int sg_step_count() {
  return Model().Last().Step;
}
int sg_satisfied() {
  return Model().Last().Satisfied;
}
int sg_unsatisfied() {
  return Model().Last().Unsatisfied;
}
double sg_like_share() {
  return Model().Last().LikeShare;
}
double sg_mean_center_distance() {
  return Model().Last().MeanCenterDistance;
}

int sg_running() {
  return Model().Running() ? 1 : 0;
}
int sg_stopped_by_itself() {
  return Model().StoppedByItself() ? 1 : 0;
}
void sg_pause_or_resume() {
  Model().PauseOrResume();
}
void sg_set_threshold(int eighths) {
  Model().SetThresholdEighths(eighths);
}
// The threshold in percent as the form's label shows it ("37.5").
const char* sg_threshold_percent(int eighths) {
  return Output(segregation::ThresholdPercentText(eighths));
}

// The settings the run was set up with.
int sg_agent_count() {
  return Model().Settings().Agents;
}
int sg_ten_centres() {
  return Model().Settings().TenCenters ? 1 : 0;
}
int sg_setup_threshold() {
  return Model().Settings().ThresholdEighths;
}
const char* sg_run_seed() {
  return Output(std::to_string(Model().RunSeed()));
}
const char* sg_export_data() {
  return Output(Model().ExportData());
}
// The export's text part by part (see TPageModel::ExportPart); its length in bytes is
// sg_output_length()'s. A part below 0 ends the export: it gives the room of the last part and
// of the texts the parts shared back.
const char* sg_export_part(int part) {
  if (part < 0) {
    Model().EndExport();
    return Output(std::string());
  }
  return Output(Model().ExportPart(static_cast<std::size_t>(part)));
}
int sg_output_length() {
  return static_cast<int>(output.size());
}
void sg_keep_steps(int steps) {
  Model().KeepSteps(static_cast<std::size_t>(std::max(steps, 0)));
}

// Reads the link of a run (the input's first `bytes` bytes). Returns 1 with the run's settings in
// sg_link_*(), or 0 with the message of the part refused in sg_link_message().
int sg_read_link(int bytes) {
  try {
    linked = segregation::ReadRunLink(std::string_view(input.data(), static_cast<std::size_t>(bytes)));
    return 1;
  } catch (const std::exception& error) {
    linkMessage = std::string(error.what()) + ".";
    return 0;
  }
}
int sg_link_agents() {
  return linked.Agents;
}
int sg_link_ten_centres() {
  return linked.TenCenters ? 1 : 0;
}
int sg_link_threshold() {
  return linked.ThresholdEighths;
}
// The link's seed as decimal text, empty when it gives none.
const char* sg_link_seed() {
  return Output(linked.Seed ? std::to_string(*linked.Seed) : std::string());
}
const char* sg_link_message() {
  return linkMessage.c_str();
}
// The link of the run in hand: its settings as set up and its seed.
const char* sg_run_link() {
  return Output(segregation::RunLinkText(Model().Settings(), Model().RunSeed()));
}
// "segregation-batch 1.0": the program's version, as records name it.
const char* sg_version() {
  return Output(segregation::ProgramVersion());
}
}
