#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in an optimised build (build-bench/) and runs
# every benchmark program the bench folder builds, each benchmark repeated, then prints the
# median of each. BENCH_REPETITIONS sets the repetitions (default 10); further arguments go to
# every program, for example --benchmark_filter=Settled or --benchmark_min_time=2.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build-bench
repetitions=${BENCH_REPETITIONS:-10}
export QT_QPA_PLATFORM=offscreen  # window benchmarks need no display

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSEGREGATION_BUILD_BENCHMARKS=ON
cmake --build "$build" -j "$(nproc)" --target benchmarks

# bench/CMakeLists.txt lists every benchmark program it adds in programs.txt.
results="$build/bench/results"
mkdir -p "$results"
mapfile -t programs < <(grep -v '^$' "$build/bench/programs.txt")
for program in "${programs[@]}"; do
  name=$(basename "$program")
  echo "== $name"
  "$program" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@" |
    tee "$results/$name.txt"
done

echo
echo "Medians of $repetitions repetitions (time per iteration: one step, or one setup):"
for program in "${programs[@]}"; do
  grep '_median' "$results/$(basename "$program").txt" || true
done
echo "Full results: $results/"
