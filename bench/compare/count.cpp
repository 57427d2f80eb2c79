// The program scripts/count-instructions.sh builds: the world of one workload, made and then
// stepped in blocks of 500 steps. Run under callgrind with collection only inside the blocks, it
// gives the instructions of those steps alone, without the setup that brings the world there.
#include <cstdio>
#include <cstdlib>

extern "C" void* work_make(const char* workload);
extern "C" double work_block(void* side);

// count WORKLOAD BLOCKS
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: count WORKLOAD BLOCKS\n");
    return 2;
  }
  void* side = work_make(argv[1]);
  if (side == nullptr) {
    std::fprintf(stderr, "unknown workload '%s'\n", argv[1]);
    return 2;
  }
  const int blocks = std::atoi(argv[2]);
  for (int block = 0; block < blocks; ++block) {
    work_block(side);
  }
  return 0;
}
