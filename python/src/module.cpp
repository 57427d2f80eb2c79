// segregation._core: the world, its runs and the sweep of the core library, for Python. The
// package around it (segregation/__init__.py) turns what this gives into data frames.
//
// Settings come in as Python values and go through the experiments runner's own readers, so a
// refused value raises ValueError with the runner's message for it, and nothing changes then.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "experiment.h"
#include "number_text.h"
#include "random_source.h"
#include "records.h"
#include "run_export.h"
#include "run_log.h"
#include "sweep.h"
#include "sweep_settings.h"
#include "world.h"

namespace py = pybind11;

namespace segregation {
namespace {

constexpr int MostInt = std::numeric_limits<int>::max();

// --- Settings from Python values ------------------------------------------------------------

// The text of one value of a setting, as the runner's option would hold it: a str as it is, an
// integer (Python's or numpy's) in decimal, a float as Python writes it (which the readers then
// refuse as not whole). Anything else is not a setting's value.
std::string ValueText(const py::handle& value, std::string_view option) {
  if (py::isinstance<py::str>(value)) {
    return value.cast<std::string>();
  }
  if (!PyBool_Check(value.ptr())) {
    if (PyIndex_Check(value.ptr()) != 0) {
      return py::str(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())));
    }
    if (PyFloat_Check(value.ptr()) != 0) {
      return py::str(value);
    }
  }
  throw py::type_error(std::string(option) + " takes whole numbers, not " +
                       std::string(py::str(py::type::of(value).attr("__name__"))));
}

// The text of a setting that takes one value, a list or a range: a str as the runner reads it
// ("800", "200,800", "200:1600:200"), one number, or any iterable of numbers (a list, a range,
// a numpy array), written as the runner's comma list.
std::string ListText(const py::handle& value, std::string_view option) {
  if (py::isinstance<py::str>(value) || PyIndex_Check(value.ptr()) != 0 ||
      PyFloat_Check(value.ptr()) != 0 || PyBool_Check(value.ptr())) {
    return ValueText(value, option);
  }
  if (!py::isinstance<py::iterable>(value)) {
    return ValueText(value, option);  // which refuses it
  }
  std::string text;
  bool first = true;
  for (const py::handle item : value) {
    text += (first ? "" : ",") + ValueText(item, option);
    first = false;
  }
  return text;
}

// An error from the core's readers, as Python raises it.
[[noreturn]] void Refuse(const std::exception& error) {
  throw py::value_error(error.what());
}

template <typename TRead>
auto Read(TRead read) {
  try {
    return read();
  } catch (const TOptionError& error) {
    Refuse(error);
  } catch (const TSettingsError& error) {
    Refuse(error);
  }
}

std::vector<int> ReadAgentList(const py::handle& value) {
  return Read([&] { return ReadAgents(ListText(value, "--agents")); });
}
std::vector<int> ReadThresholdList(const py::handle& value) {
  return Read([&] { return ReadThresholds(ListText(value, "--threshold")); });
}

// One value of a setting that takes a list in the runner, for a single run.
int OneOf(const std::vector<int>& values, std::string_view option, const py::handle& value) {
  if (values.size() != 1) {
    throw py::value_error(std::string(option) + " '" + ListText(value, option) +
                          "': one value for one run");
  }
  return values.front();
}

// "ten", "middle" or "both", or a list of "ten" and "middle": the centre modes of a sweep, ten
// first. Refused as the runner refuses --centres.
std::vector<bool> ReadCentres(const py::handle& value, bool bothAllowed) {
  std::vector<std::string> words;
  if (py::isinstance<py::str>(value)) {
    words.push_back(value.cast<std::string>());
  } else if (py::isinstance<py::iterable>(value)) {
    for (const py::handle item : value) {
      if (!py::isinstance<py::str>(item)) {
        throw py::type_error("--centres takes the words ten, middle or both");
      }
      words.push_back(item.cast<std::string>());
    }
  } else {
    throw py::type_error("--centres takes the words ten, middle or both");
  }
  bool ten = false;
  bool middle = false;
  for (const std::string& word : words) {
    if (word == "ten") {
      ten = true;
    } else if (word == "middle") {
      middle = true;
    } else if (word == "both" && bothAllowed) {
      ten = middle = true;
    } else {
      throw py::value_error("--centres: " + Shown(word) + " not in {ten,middle" +
                            std::string(bothAllowed ? ",both}" : "}"));
    }
  }
  if (!ten && !middle) {
    throw py::value_error("--centres: an empty list");
  }
  if (ten && middle && !bothAllowed) {
    throw py::value_error("--centres: one centre mode for one run");
  }
  std::vector<bool> modes;
  if (ten) {
    modes.push_back(true);
  }
  if (middle) {
    modes.push_back(false);
  }
  return modes;
}

int ReadCountOf(const py::handle& value, std::string_view option, int least, int most) {
  return Read([&] { return ReadCount(option, ValueText(value, option), least, most); });
}

// A run's seed as the runner's --run-seed takes it, or none for a seed from the clock.
std::optional<std::uint64_t> ReadRunSeed(const py::handle& value) {
  if (value.is_none()) {
    return std::nullopt;
  }
  const std::vector<std::uint64_t> seeds =
      Read([&] { return ParseSeedList("--run-seed", ValueText(value, "--run-seed")); });
  if (seeds.size() != 1) {
    throw py::value_error("--run-seed '" + ValueText(value, "--run-seed") +
                          "': one seed for one run");
  }
  return seeds.front();
}

TRunSettings ReadRunSettings(const py::handle& agents, const py::handle& threshold,
                             const py::handle& centres, const py::handle& seed) {
  TRunSettings settings;
  settings.Agents = OneOf(ReadAgentList(agents), "--agents", agents);
  settings.ThresholdEighths = OneOf(ReadThresholdList(threshold), "--threshold", threshold);
  settings.TenCenters = ReadCentres(centres, false).front();
  settings.Seed = ReadRunSeed(seed);
  return settings;
}

// --- Arrays -----------------------------------------------------------------------------------

template <typename T>
py::array_t<T> ArrayOf(const std::vector<T>& values) {
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

// A rows x columns array filled by value(column, row), row-major as the window draws the grid.
template <typename T, typename TValue>
py::array_t<T> GridArray(const TWorld& world, TValue value) {
  py::array_t<T> array({world.GridRows(), world.GridColumns()});
  auto cells = array.template mutable_unchecked<2>();
  for (int row = 0; row < world.GridRows(); ++row) {
    for (int column = 0; column < world.GridColumns(); ++column) {
      cells(row, column) = value(world.Cell(column, row));
    }
  }
  array.attr("setflags")(py::arg("write") = false);
  return array;
}

// --- The world --------------------------------------------------------------------------------

// A world on the window's 40 x 40 grid with one run, stepped from Python. It keeps the steps of
// its run for its records. A world is used by one thread at a time: while it runs with the GIL
// released, another thread's call that steps it, moves its threshold or reads its grid or steps
// is refused.
class TPyWorld {
 public:
  TPyWorld(const py::object& agents, const py::object& threshold, const py::object& centres,
           const py::object& seed)
      : world_(StandardColumns, StandardRows) {
    world_.NewRun(ReadRunSettings(agents, threshold, centres, seed));
    runLog_.Start(world_.Settings(), world_.RunSeed());
  }

  std::uint64_t Seed() const { return world_.RunSeed(); }
  int Agents() const { return world_.Settings().Agents; }
  std::string_view Centres() const { return CentresName(world_.Settings().TenCenters); }
  int SetUpThreshold() const { return world_.Settings().ThresholdEighths; }
  int Threshold() const { return world_.ThresholdEighths(); }
  void SetThreshold(const py::object& value) {
    const TBusy busy(*this);
    const std::vector<int> eighths = ReadThresholdList(value);
    world_.SetThresholdEighths(OneOf(eighths, "--threshold", value));
  }
  int StepCount() const { return world_.StepCount(); }
  std::string Repr() const {
    return "World(agents=" + std::to_string(Agents()) + ", threshold=" +
           std::to_string(SetUpThreshold()) + ", centres=\"" + std::string(Centres()) +
           "\", seed=" + std::to_string(Seed()) + "), at step " + std::to_string(StepCount()) +
           (Threshold() != SetUpThreshold() ? ", threshold now " + std::to_string(Threshold())
                                            : std::string()) +
           (Stopped() ? ", stopped" : "");
  }
  bool Stopped() const { return world_.StoppedByItself(); }
  bool Cut() const { return runLog_.Cut(); }

  py::object Step() {
    const TBusy busy(*this);
    const TStepRecord step = world_.Step();
    runLog_.Add(step);
    return StepObject(step);
  }

  // Steps until the run stops by itself or has made maxSteps steps, with the GIL released; a
  // KeyboardInterrupt ends it after the step in hand. The last step's record, or None when no
  // step was made.
  py::object Run(const py::object& maxStepsValue) {
    const int maxSteps = ReadCountOf(maxStepsValue, "--max-steps", 1, MostInt);
    const TBusy busy(*this);
    std::optional<TStepRecord> last;
    bool interrupted = false;
    while (world_.Running() && world_.StepCount() < maxSteps && !interrupted) {
      {
        const py::gil_scoped_release release;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        do {
          last = world_.Step();
          runLog_.Add(*last);
        } while (world_.Running() && world_.StepCount() < maxSteps &&
                 std::chrono::steady_clock::now() < until);
      }
      interrupted = PyErr_CheckSignals() != 0;
    }
    if (interrupted) {
      throw py::error_already_set();
    }
    return last ? StepObject(*last) : py::none();
  }

  // The kept steps as columns: step, satisfied, unsatisfied, like share, mean centre distance
  // and the threshold each step was judged by.
  py::dict StepColumns() const {
    const TBusy busy(*this);
    return Columns(runLog_.Steps());
  }

  // The window's export of the run so far.
  std::string ExportText() const {
    const TBusy busy(*this);
    return runLog_.ExportText();
  }

  // The comment lines of that export, and its header, without writing every step.
  std::string ExportHeader() const {
    const TBusy busy(*this);
    const std::string head =
        RunDataHead(runLog_.Settings(), runLog_.Seed(), runLog_.Steps(), runLog_.Cut());
    return head.substr(0, head.find('\n' + std::string(field::Step) + ',') + 1);
  }

  py::object Grid() const {
    const TBusy busy(*this);
    const std::vector<TAgent>& agents = world_.Agents();
    auto agentOf = [&](const TCell& cell) -> const TAgent& {
      return agents[static_cast<std::size_t>(cell.AgentIndex)];
    };
    return GridType()(
        GridArray<bool>(world_, [](const TCell& cell) { return cell.Occupied; }),
        GridArray<std::int8_t>(world_,
                               [&](const TCell& cell) {
                                 return static_cast<std::int8_t>(
                                     cell.Occupied ? agentOf(cell).Kind : -1);
                               }),
        GridArray<bool>(world_,
                        [&](const TCell& cell) {
                          return cell.Occupied && agentOf(cell).Satisfied;
                        }),
        GridArray<bool>(world_, [](const TCell& cell) { return cell.IsCenter; }),
        GridArray<std::int32_t>(world_, [](const TCell& cell) { return cell.CellsToCenter; }));
  }

  // The agents in the order of the world's list: their column, row, kind and satisfaction.
  py::dict AgentColumns() const {
    const TBusy busy(*this);
    std::vector<std::int32_t> columns, rows;
    std::vector<std::int8_t> kinds;
    std::vector<bool> satisfied;
    for (const TAgent& agent : world_.Agents()) {
      columns.push_back(agent.Column);
      rows.push_back(agent.Row);
      kinds.push_back(static_cast<std::int8_t>(agent.Kind));
      satisfied.push_back(agent.Satisfied);
    }
    py::array_t<bool> satisfiedArray(static_cast<py::ssize_t>(satisfied.size()));
    for (std::size_t i = 0; i < satisfied.size(); ++i) {
      satisfiedArray.mutable_at(static_cast<py::ssize_t>(i)) = satisfied[i];
    }
    py::dict result;
    result["column"] = ArrayOf(columns);
    result["row"] = ArrayOf(rows);
    result["kind"] = ArrayOf(kinds);
    result["satisfied"] = satisfiedArray;
    return result;
  }

  static py::dict Columns(const std::vector<TStepRecord>& steps) {
    std::vector<std::int64_t> step, satisfied, unsatisfied, eighths;
    std::vector<double> likeShare, distance;
    for (const TStepRecord& record : steps) {
      step.push_back(record.Step);
      satisfied.push_back(record.Satisfied);
      unsatisfied.push_back(record.Unsatisfied);
      likeShare.push_back(record.LikeShare);
      distance.push_back(record.MeanCenterDistance);
      eighths.push_back(record.ThresholdEighths);
    }
    py::dict columns;
    columns[py::str(field::Step)] = ArrayOf(step);
    columns[py::str(field::Satisfied)] = ArrayOf(satisfied);
    columns[py::str(field::Unsatisfied)] = ArrayOf(unsatisfied);
    columns[py::str(field::LikeShare)] = ArrayOf(likeShare);
    columns[py::str(field::MeanCenterDistance)] = ArrayOf(distance);
    columns[py::str(field::ThresholdEighths)] = ArrayOf(eighths);
    return columns;
  }

  // The named tuples of a step and of the grid, made by the package (segregation._types).
  static py::object& StepType() {
    static py::object* type = nullptr;
    if (type == nullptr) {
      type = new py::object(py::module_::import("segregation._types").attr("Step"));
    }
    return *type;
  }
  static py::object& GridType() {
    static py::object* type = nullptr;
    if (type == nullptr) {
      type = new py::object(py::module_::import("segregation._types").attr("Grid"));
    }
    return *type;
  }

 private:
  // Marks the world in use for the length of a call; a second call meanwhile is refused.
  class TBusy {
   public:
    explicit TBusy(const TPyWorld& world) : world_(world) {
      if (world_.busy_.exchange(true)) {
        throw std::runtime_error("this world is running in another thread");
      }
    }
    ~TBusy() { world_.busy_.store(false); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

   private:
    const TPyWorld& world_;
  };

  // A Step made as tuple.__new__(Step, values) makes it: the named tuple's own __new__ is Python
  // code, which would cost a step() call more than the rest of the call does.
  static py::object StepObject(const TStepRecord& step) {
    static py::object* tupleNew = nullptr;
    if (tupleNew == nullptr) {
      tupleNew = new py::object(
          py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyTuple_Type))
              .attr("__new__"));
    }
    return (*tupleNew)(StepType(),
                       py::make_tuple(step.Step, step.Satisfied, step.Unsatisfied, step.LikeShare,
                                      step.MeanCenterDistance, step.ThresholdEighths));
  }

  TWorld world_;
  TRunLog runLog_;  // the steps kept for the export, a million as in the window and the page
  mutable std::atomic<bool> busy_{false};
};

// --- The sweep --------------------------------------------------------------------------------

// The records of a sweep as columns, read from the very text the runner writes to its file: one
// column per field of the records, in their order, of the field's kind.
class TRecordColumns {
 public:
  explicit TRecordColumns(bool series) : fields_(FieldsOf(series)), columns_(fields_.size()) {}

  // Reads the CSV lines of one run's records. They are the core's own, so a field that does not
  // read is a fault of the program, not of input.
  void Add(std::string_view text) {
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::size_t comma = std::min(line.find(','), line.size());
        Read(i, line.substr(0, comma));
        line.remove_prefix(std::min(comma + 1, line.size()));
      }
    }
  }

  std::int64_t Rows() const { return rows_; }

  // The columns as numpy arrays (words as lists of str), by field name, in the fields' order.
  py::list Take() const {
    py::list result;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const TColumn& column = columns_[i];
      py::object values;
      switch (fields_[i].Kind) {
        case TFieldKind::Whole:
        case TFieldKind::Seed:
          values = ArrayOf(column.Wholes);
          break;
        case TFieldKind::Real:
          values = ArrayOf(column.Reals);
          break;
        case TFieldKind::Truth: {
          py::array_t<bool> truths(static_cast<py::ssize_t>(column.Wholes.size()));
          for (std::size_t row = 0; row < column.Wholes.size(); ++row) {
            truths.mutable_at(static_cast<py::ssize_t>(row)) = column.Wholes[row] != 0;
          }
          values = truths;
          break;
        }
        case TFieldKind::Word: {
          std::vector<py::str> names(column.Words.begin(), column.Words.end());
          py::list words(static_cast<py::ssize_t>(column.Wholes.size()));
          for (std::size_t row = 0; row < column.Wholes.size(); ++row) {
            words[row] = names[static_cast<std::size_t>(column.Wholes[row])];
          }
          values = words;
          break;
        }
      }
      result.append(py::make_tuple(py::str(fields_[i].Name), values));
    }
    return result;
  }

 private:
  struct TColumn {
    std::vector<std::int64_t> Wholes;  // whole numbers, seeds, truths, or indexes into Words
    std::vector<double> Reals;
    std::vector<std::string> Words;
  };

  void Read(std::size_t i, std::string_view text) {
    TColumn& column = columns_[i];
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    bool read = true;
    switch (fields_[i].Kind) {
      case TFieldKind::Whole:
      case TFieldKind::Seed: {
        std::int64_t value = 0;
        const auto result = std::from_chars(begin, end, value);
        read = result.ec == std::errc() && result.ptr == end;
        column.Wholes.push_back(value);
        break;
      }
      case TFieldKind::Real: {
        double value = 0;
        const auto result = std::from_chars(begin, end, value);
        read = result.ec == std::errc() && result.ptr == end;
        column.Reals.push_back(value);
        break;
      }
      case TFieldKind::Truth:
        read = text == "true" || text == "false";
        column.Wholes.push_back(text == "true" ? 1 : 0);
        break;
      case TFieldKind::Word: {
        std::size_t word = 0;
        while (word < column.Words.size() && column.Words[word] != text) {
          ++word;
        }
        if (word == column.Words.size()) {
          column.Words.emplace_back(text);
        }
        column.Wholes.push_back(static_cast<std::int64_t>(word));
        break;
      }
    }
    if (!read) {
      throw std::logic_error("a record's " + std::string(fields_[i].Name) + " '" +
                             std::string(text) + "' does not read back");
    }
    if (i == 0) {
      ++rows_;
    }
  }

  std::vector<TFieldSpec> fields_;
  std::vector<TColumn> columns_;
  std::int64_t rows_ = 0;
};

int DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

// Reads a sweep's settings as the runner reads its options; refuses them with its messages.
TSweepSpec ReadSweepSpec(const py::handle& agents, const py::handle& threshold,
                         const py::handle& centres, const py::handle& runs, const py::handle& seed,
                         const py::handle& runSeeds, const py::handle& maxSteps, bool steps) {
  TSweepSpec spec;
  spec.Agents = ReadAgentList(agents);
  spec.ThresholdEighths = ReadThresholdList(threshold);
  spec.TenCenters = ReadCentres(centres, true);
  spec.MaxSteps = ReadCountOf(maxSteps, "--max-steps", 1, MostInt);
  spec.Series = steps;
  if (!runSeeds.is_none()) {
    if (!runs.is_none()) {
      throw py::value_error("--runs excludes --run-seed");
    }
    if (!seed.is_none()) {
      throw py::value_error("--seed excludes --run-seed");
    }
    spec.RunSeeds =
        Read([&] { return ParseSeedList("--run-seed", ListText(runSeeds, "--run-seed")); });
    spec.Runs = static_cast<int>(spec.RunSeeds.size());
    return spec;
  }
  spec.Runs = runs.is_none() ? 1 : ReadCountOf(runs, "--runs", 1, MostInt);
  spec.Seed = seed.is_none()
                  ? TRandomSource::ClockSeed()
                  : Read([&] { return ReadOneSeed("--seed", ValueText(seed, "--seed")); });
  return spec;
}

// Makes a sweep on `jobs` threads with the GIL released and gives its records as columns with
// the lines its file would start with. `progress`, if not None, is called now and then with the
// runs finished. A KeyboardInterrupt (or an error raised by `progress`) stops the sweep: the runs
// under way end, and the error is raised, with no records given.
py::dict Sweep(const py::object& agents, const py::object& threshold, const py::object& centres,
               const py::object& runs, const py::object& seed, const py::object& runSeeds,
               const py::object& maxSteps, bool steps, const py::object& jobsValue,
               const py::object& progress) {
  const TSweepSpec spec =
      ReadSweepSpec(agents, threshold, centres, runs, seed, runSeeds, maxSteps, steps);
  const int jobs =
      jobsValue.is_none() ? DefaultJobs() : ReadCountOf(jobsValue, "--jobs", 1, 1024);
  const TSweepPlan plan(spec);
  TRecordColumns columns(spec.Series);

  std::atomic<bool> stop{false};
  std::optional<py::error_already_set> failure;
  auto lastCall = std::chrono::steady_clock::now();
  bool complete = false;
  std::optional<std::string> fault;
  {
    const py::gil_scoped_release release;
    TSweepDriver driver;
    driver.Jobs = jobs;
    driver.Format = TRecordFormat::Csv;
    driver.Stop = &stop;
    driver.Take = [&](const TRunOutcome& outcome) {
      try {
        columns.Add(outcome.Text);
      } catch (const std::exception& error) {
        fault = error.what();
        stop = true;
      }
    };
    // Now and then, with the GIL: Ctrl-C, and the progress shown.
    driver.Tick = [&](std::int64_t finished) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastCall < std::chrono::milliseconds(100) && finished < plan.Count()) {
        return;
      }
      lastCall = now;
      const py::gil_scoped_acquire acquire;
      try {
        if (PyErr_CheckSignals() != 0) {
          throw py::error_already_set();
        }
        if (!progress.is_none()) {
          progress(finished, plan.Count());
        }
      } catch (py::error_already_set& error) {
        if (!failure) {
          failure.emplace(std::move(error));
        }
        stop = true;
      }
    };
    complete = RunSweep(plan, driver);
  }
  if (failure) {
    throw std::move(*failure);
  }
  if (fault) {
    throw std::logic_error(*fault);
  }
  if (!complete) {
    throw std::logic_error("the sweep stopped before its last run");
  }
  py::dict result;
  result["columns"] = columns.Take();
  result["header"] = SweepRecordHeader(spec, TShard{}, TRecordFormat::Csv);
  result["sweep"] = SweepLine(ProgramVersion(), spec.OptionsText());
  result["seed"] = spec.RunSeeds.empty() ? py::object(py::int_(spec.Seed)) : py::object(py::none());
  result["runs"] = plan.Count();
  result["jobs"] = jobs;
  return result;
}

}  // namespace
}  // namespace segregation

PYBIND11_MODULE(_core, m) {
  using namespace segregation;
  m.doc() = "The core library of Segregation by Move: the world, its runs and sweeps.";
  // The docstrings give the signatures as Python's own functions show them.
  py::options options;
  options.disable_function_signatures();
  m.attr("records_version") = RecordsVersion;
  m.attr("program_version") = ProgramVersion();
  m.attr("max_seed") = MaxSeed;
  m.attr("grid_columns") = StandardColumns;
  m.attr("grid_rows") = StandardRows;
  // The fields of the records and their kinds, by name.
  py::list fields;
  for (const TFieldSpec& spec : RecordFields) {
    const char* kind = "";
    switch (spec.Kind) {
      case TFieldKind::Whole:
        kind = "whole";
        break;
      case TFieldKind::Word:
        kind = "word";
        break;
      case TFieldKind::Real:
        kind = "real";
        break;
      case TFieldKind::Truth:
        kind = "truth";
        break;
      case TFieldKind::Seed:
        kind = "seed";
        break;
    }
    fields.append(py::make_tuple(py::str(spec.Name), kind));
  }
  m.attr("record_fields") = fields;

  py::class_<TPyWorld>(m, "World", R"(A world on the 40 x 40 grid, set up for one run and stepped by hand.

World(agents=800, threshold=3, centres="ten", seed=None)

agents: the agent count, 0 to 1600. threshold: in eighths, 0 to 8 (an agent
is satisfied when more than threshold/8 of its occupied neighbours are of its
own kind). centres: "ten" (ten random centres) or "middle" (the middle cell).
seed: the run's seed, 0 to 9007199254740991; None takes one from the clock,
which `seed` then shows. The same settings and seed make the same run, step
for step, as the window and `segregation-batch --run-seed SEED --series` make it.

Bad settings raise ValueError with the experiments runner's message.)")
      .def(py::init<const py::object&, const py::object&, const py::object&, const py::object&>(),
           "__init__(self, agents=800, threshold=3, centres=\"ten\", seed=None)\n\n"
           "Sets up the world for a run of these settings (see the class).",
           py::arg("agents") = 800, py::arg("threshold") = 3, py::arg("centres") = "ten",
           py::arg("seed") = py::none())
      .def("__repr__", &TPyWorld::Repr)
      .def_property_readonly("seed", &TPyWorld::Seed, "The run's seed (an int).")
      .def_property_readonly("agents", &TPyWorld::Agents, "The agent count the run was set up with.")
      .def_property_readonly("centres", &TPyWorld::Centres,
                             "The centre mode the run was set up with: \"ten\" or \"middle\".")
      .def_property_readonly("set_up_threshold", &TPyWorld::SetUpThreshold,
                             "The threshold in eighths the run was set up with.")
      .def_property("threshold", &TPyWorld::Threshold, &TPyWorld::SetThreshold,
                    R"(The threshold in eighths, 0 to 8, in force from the next step's census on.

Setting it moves it as the window's track bar does during a run: the steps
that follow are judged by the new threshold, and the records name the move.)")
      .def_property_readonly("step_count", &TPyWorld::StepCount,
                             "The steps made since the run was set up.")
      .def_property_readonly("stopped", &TPyWorld::Stopped,
                             R"(Whether the last step stopped the run by itself: it found no agent unsatisfied.

A stopped run still steps when step() is called, as the window's Step does;
the next step stops it again unless some agent has become unsatisfied.)")
      .def("step", &TPyWorld::Step,
           R"(step(self) -> Step

Makes one step (relocation, census, drift) and returns its record.

The record is a Step: step, satisfied, unsatisfied, like_share (%),
mean_centre_distance (in cells) and threshold_eighths (the threshold the
step's census judged by).)")
      .def("run", &TPyWorld::Run, py::arg("max_steps") = 3000,
           R"(run(self, max_steps=3000) -> Step or None

Steps until the run stops by itself or has made max_steps steps in all.

Returns the last step's record (a Step), or None when no step was made. The
steps of a run that has stopped by itself are not repeated: a stopped world
returns None at once. Ctrl-C stops it after the step in hand, raising
KeyboardInterrupt; the steps made are kept.)")
      .def("grid", &TPyWorld::Grid,
           R"(grid(self) -> Grid

The grid as it is now: a Grid of 40 x 40 numpy arrays, indexed [row, column]
as the window draws them (row 0 at the top), each a read-only copy:
occupied (bool), kind (int8: 0 or 1, -1 where no agent is), satisfied (bool:
the agent's satisfaction from the last census, False where no agent is),
centres (bool) and centre_distance (int32: the distance to the nearest centre
in whole cells).)")
      .def("_export_header", &TPyWorld::ExportHeader)
      .def("_agent_columns", &TPyWorld::AgentColumns)
      .def("_step_columns", &TPyWorld::StepColumns)
      .def_property_readonly("_cut", &TPyWorld::Cut)
      .def("export_text", &TPyWorld::ExportText,
           R"(export_text(self) -> str

The run's steps so far as the window's "Export Data..." writes them (a str).

Comment lines with the settings the run was set up with, its seed, the unit of
the centre distance and every move of the threshold, then one line per step.
A world keeps the first million steps of its run; a longer run's text says
where it was cut.)");

  m.def("_sweep", &Sweep, py::arg("agents"), py::arg("threshold"), py::arg("centres"),
        py::arg("runs"), py::arg("seed"), py::arg("run_seeds"), py::arg("max_steps"),
        py::arg("steps"), py::arg("jobs"), py::arg("progress"));
}
