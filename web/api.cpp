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

// One step; returns how many cells look different after it.
int sg_step() {
  return Model().Step();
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

int sg_agent_count() {
  return Model().Settings().Agents;
}
const char* sg_run_seed() {
  return Output(std::to_string(Model().RunSeed()));
}
const char* sg_export_data() {
  return Output(Model().ExportData());
}
}
