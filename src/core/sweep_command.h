#pragma once

#include <string>

#include "records.h"
#include "sweep.h"

namespace segregation {

// The runner's command line that writes this sweep's records into the file `out` (a file name of
// letters, digits, '.', '-' and '_', or the name is quoted for the shell): "segregation-batch
// --agents 800 ... --out sweep.csv". The same settings, seed and format give the same file
// wherever the command runs.
std::string BatchCommandLine(const TSweepSpec& spec, TRecordFormat format, const std::string& out);

// A Bash script that makes the sweep on a Slurm cluster and merges it into `out`: it writes a job
// script for an array of `shards` tasks with `cpusPerTask` cores each, one shard of the sweep per
// task, submits it and waits for it (sbatch --wait), then merges the shards' files. It runs in a
// folder that the cluster's nodes share, with segregation-batch on their PATH.
std::string SlurmScript(const TSweepSpec& spec, TRecordFormat format, int shards, int cpusPerTask,
                        const std::string& out);

}  // namespace segregation
