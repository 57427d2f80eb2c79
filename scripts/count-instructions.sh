#!/usr/bin/env bash
# Counts the instructions of the core's step with callgrind, per step, for each workload of
# scripts/compare-core.sh: a count that the machine's load does not move, to set beside timings.
# The working tree's core by default; COUNT_REVISION=REV counts that revision's instead.
#
#   scripts/count-instructions.sh [WORKLOAD ...]
#
# Workloads: fresh settled middle restless-6 restless-4-middle restless-8 (default: all).
# COUNT_BLOCKS sets the blocks of 500 steps counted per workload (default 4). The fresh
# workloads' blocks set up a new run every 100 steps, and count that setup too.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == -* ]]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
# shellcheck source=bench/compare/sides.sh
source bench/compare/sides.sh
workloads=("$@")
if [[ ${#workloads[@]} -eq 0 ]]; then
  workloads=("${compare_workloads[@]}")
fi
for workload in "${workloads[@]}"; do
  if [[ " ${compare_workloads[*]} " != *" $workload "* ]]; then
    echo "unknown workload '$workload' (known: ${compare_workloads[*]})" >&2
    exit 2
  fi
done
blocks=${COUNT_BLOCKS:-4}
scripts/install-deps.sh --with-valgrind

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
core=src/core
label="the working tree"
if [[ -n "${COUNT_REVISION:-}" ]]; then
  git archive "$COUNT_REVISION" src/core | tar -x -C "$dir"
  core="$dir/src/core"
  label=$(git rev-parse --short "$COUNT_REVISION")
fi

echo "building the core of $label" >&2
build_side "$dir" work "$core"
g++ -O3 -std=c++20 bench/compare/count.cpp "$dir"/*.o -o "$dir/count"

printf '%-18s %14s   (instructions per step, over %d steps)\n' workload \
  instructions $((blocks * 500))
for workload in "${workloads[@]}"; do
  valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.out" --collect-atstart=no \
    --toggle-collect=work_block "$dir/count" "$workload" "$blocks" 2>"$dir/valgrind.log" || {
    cat "$dir/valgrind.log" >&2
    exit 1
  }
  total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$dir/callgrind.out")
  printf '%-18s %14d\n' "$workload" $((total / (blocks * 500)))
done
