// Makes the golden sweep with the installed core and writes its records to standard output, as
// the runner writes them.
#include <segregation/records.h>
#include <segregation/sweep.h>

#include <cstdio>
#include <string>

int main() {
  using namespace segregation;
  TSweepSpec spec;
  spec.Agents = {0, 800};
  spec.TenCenters = {true, false};
  spec.ThresholdEighths = {0, 8};
  spec.Runs = 2;
  spec.MaxSteps = 40;
  spec.Seed = 20261219;
  const TSweepPlan plan(spec);
  std::string text = SweepRecordHeader(spec, {}, TRecordFormat::Csv);
  TSweepDriver driver;
  driver.Jobs = 2;
  driver.Take = [&](const TRunOutcome& outcome) { text += outcome.Text; };
  if (!RunSweep(plan, driver)) {
    return 1;
  }
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
