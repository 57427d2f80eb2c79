#pragma once

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "output_file.h"

namespace segregation {

// Record files that cannot be put together; the message names the file.
class TMergeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Puts together the record files that shards of one sweep wrote (CSV or JSON lines, runs or
// steps), in any order: the first lines once, then every record in the sweep's order (centres,
// agents, threshold, run, step), exactly as the unsharded sweep writes them. Refuses files of
// different sweeps, files out of the sweep's order and a run found in two files.
// Once `stop` is set, stops with TMergeError.
void MergeRecordFiles(const std::vector<std::string>& paths, TOutputFile& out,
                      const std::atomic<bool>* stop = nullptr);

}  // namespace segregation
