// The program scripts/compare-core.sh builds: for each workload named, the two cores' worlds
// stepped in alternating blocks. A block of each side is timed in turn, so that a machine whose
// speed drifts slows both alike; the median of the paired ratios is the figure to quote.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" void* base_make(const char* workload);
extern "C" double base_block(void* side);
extern "C" void* work_make(const char* workload);
extern "C" double work_block(void* side);

int main(int argc, char** argv) {
  const char* pairsText = std::getenv("COMPARE_PAIRS");
  const int pairs = pairsText != nullptr ? std::max(1, std::atoi(pairsText)) : 100;
  std::printf("%-18s %10s %10s %10s   (us per step, fastest block of %d)\n", "workload", "base",
              "work", "work/base", pairs);
  for (int i = 1; i < argc; ++i) {
    void* base = base_make(argv[i]);
    void* work = work_make(argv[i]);
    if (base == nullptr || work == nullptr) {
      std::fprintf(stderr, "unknown workload '%s'\n", argv[i]);
      return 2;
    }
    std::vector<double> baseTimes;
    std::vector<double> workTimes;
    std::vector<double> ratios;
    for (int pair = 0; pair < pairs; ++pair) {
      baseTimes.push_back(base_block(base));
      workTimes.push_back(work_block(work));
      ratios.push_back(workTimes.back() / baseTimes.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-18s %10.2f %10.2f %10.3f\n", argv[i],
                *std::min_element(baseTimes.begin(), baseTimes.end()),
                *std::min_element(workTimes.begin(), workTimes.end()), ratios[ratios.size() / 2]);
  }
  return 0;
}
