// Runs the fuzz target once over every file of the given folders (or single files), so that the
// seed corpus and any saved finding are checked by an ordinary build without libFuzzer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

// Each argument is taken as a folder, walked with its subfolders, or as one file, and each file's
// bytes go to the linked target in this process. The first path that cannot be used ends the run
// with status 1. The target's return value is ignored, because the targets here report a fault by
// aborting, so the closing count prints only if none did.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  // An empty file is an input too: data() may then be null, with size 0.
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
    return 2;
  }
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    // With an error code, a missing path makes both tests false instead of throwing, and so
    // reaches the message below.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        if (entry.is_regular_file()) {
          if (!Replay(entry.path())) {
            return 1;
          }
          ++replayed;
        }
      }
    } else if (std::filesystem::is_regular_file(path, error)) {
      if (!Replay(path)) {
        return 1;
      }
      ++replayed;
    } else {
      std::fprintf(stderr, "no such file or folder: %s\n", path.c_str());
      return 1;
    }
  }
  // Folders without files raise no error in the loop, so an empty corpus must fail here or it
  // would pass as checked.
  if (replayed == 0) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  std::printf("%zu inputs replayed, no fault\n", replayed);
  return 0;
}
