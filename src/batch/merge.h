#pragma once

#include <atomic>
#include <functional>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "output_file.h"

namespace segregation {

// Record files that cannot be put together. The message names the file and the line (or, for a
// shard that is not there, the shard).
class TMergeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One record file to merge: its name, as messages give it, and its contents.
struct TRecordInput {
  std::string Name;
  std::istream* Stream = nullptr;
};

// Puts together the record files that the shards of one sweep wrote (CSV or JSON lines, runs or
// steps), given in any order, into exactly the file the unsharded sweep writes: its first lines,
// then every record in the sweep's order (centres, agents, threshold, run, step). Checks every
// line on the way and refuses, naming the file and the line: a file that is no record file of
// this records version, shards of different sweeps, a shard given twice, a shard missing, a
// record that is malformed, of another sweep or shard, out of order or repeated, a run whose
// records are missing, and a last line cut short. Once `stop` is set, stops with TMergeError.
void MergeRecords(const std::vector<TRecordInput>& inputs,
                  const std::function<void(std::string_view)>& write,
                  const std::atomic<bool>* stop = nullptr);

// MergeRecords of the files at these paths, written to `out`. A file that cannot be read is
// refused with TMergeError too.
void MergeRecordFiles(const std::vector<std::string>& paths, TOutputFile& out,
                      const std::atomic<bool>* stop = nullptr);

}  // namespace segregation
