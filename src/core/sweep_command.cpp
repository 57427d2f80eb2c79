/*
 * Writes, as shell text, the commands that make a sweep again: one command line, or a Bash script
 * around a Slurm job array. Both take the options from OptionsText and the format from the same
 * helper, so they describe the same sweep. In the script the tasks' part files and the pattern
 * given to merge share one extension, which is how the merge finds them.
 */
#include "sweep_command.h"

#include <algorithm>

namespace segregation {
namespace {

constexpr const char* Program = "segregation-batch";

// A word as the shell takes it: as it is when it holds nothing the shell reads otherwise, else
// in single quotes (each quote in it closed, escaped and opened again).
std::string ShellWord(const std::string& word) {
  // An empty word needs quotes too, or the shell would drop the argument. Characters outside this
  // list, such as spaces or letters beyond ASCII, lead to quoting.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '-' || c == '_' || c == '/';
  });
  if (plain) {
    return word;
  }
  std::string quoted = "'";
  for (const char c : word) {
    // The word it's becomes 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

std::string FormatOption(TRecordFormat format) {
  return format == TRecordFormat::Jsonl ? " --format jsonl" : "";
}

std::string Extension(TRecordFormat format) {
  return format == TRecordFormat::Jsonl ? "jsonl" : "csv";
}

}  // namespace

std::string BatchCommandLine(const TSweepSpec& spec, TRecordFormat format, const std::string& out) {
  return std::string(Program) + " " + spec.OptionsText() + FormatOption(format) + " --out " +
         ShellWord(out);
}

std::string SlurmScript(const TSweepSpec& spec, TRecordFormat format, int shards, int cpusPerTask,
                        const std::string& out) {
  const std::string extension = Extension(format);
  const std::string shardCount = std::to_string(std::max(1, shards));
  std::string script;
  script += "#!/usr/bin/env bash\n";
  script += "# The sweep of " + ProgramVersion() + " " + spec.OptionsText() + "\n";
  script += "# as a Slurm job array of " + shardCount +
            " tasks, one shard each, merged into " + out + ".\n";
  script += "# Run it in a folder that the cluster's nodes share, with segregation-batch on their "
            "PATH.\n";
  script += "set -euo pipefail\n";
  // The quotes around EOF keep the outer shell from filling in the variables, which have values
  // only inside a task of the array.
  script += "cat > sweep.sbatch <<'EOF'\n";
  script += "#!/usr/bin/env bash\n";
  // Both ends of the array count: 4 shards give 0-3, the indexes ReadShard accepts for N = 4.
  // Fewer than 1 shard is taken as 1 and gives 0-0.
  script += "#SBATCH --array=0-" + std::to_string(std::max(1, shards) - 1) + "\n";
  script += "#SBATCH --cpus-per-task=" + std::to_string(std::max(1, cpusPerTask)) + "\n";
  script += std::string("exec ") + Program + " " + spec.OptionsText() + FormatOption(format) +
            " \\\n";
  script += "  --quiet --jobs \"$SLURM_CPUS_PER_TASK\" \\\n";
  // Task 2 of 4 gets --shard "2/4" and writes part-2.csv, so no two tasks write the same file.
  script += "  --shard \"$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT\" --out \"part-"
            "$SLURM_ARRAY_TASK_ID." + extension + "\"\n";
  script += "EOF\n";
  // Waits for the whole array, since the merge needs all its files. A failed task makes sbatch
  // --wait fail, and set -e then ends the script before the merge.
  script += "sbatch --wait sweep.sbatch\n";
  script += std::string(Program) + " merge --out " + ShellWord(out) + " part-*." + extension +
            "\n";
  return script;
}

}  // namespace segregation
