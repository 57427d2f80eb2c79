#!/usr/bin/env bash
# Compares the step of this working tree's core with that of another revision, in one process:
# the two cores are built side by side, the other revision's under another namespace name, and
# their worlds are stepped in alternating blocks, so that a machine whose speed drifts slows both
# alike. Prints each side's fastest block and the median of the paired ratios, per workload.
#
#   scripts/compare-core.sh REVISION [WORKLOAD ...]
#
# Workloads: fresh settled middle restless-6 restless-4-middle restless-8 (default: all).
# COMPARE_PAIRS sets the pairs of blocks per workload (default 100; a block is 500 steps).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -lt 1 ]]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
revision=$1
shift
# shellcheck source=bench/compare/sides.sh
source bench/compare/sides.sh
workloads=("$@")
if [[ ${#workloads[@]} -eq 0 ]]; then
  workloads=("${compare_workloads[@]}")
fi
scripts/install-deps.sh

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
git archive "$revision" src/core | tar -x -C "$dir"

echo "building $(git rev-parse --short "$revision") (base) and the working tree (work)" >&2
# The other revision's core under another namespace name, so that both link into one program.
build_side "$dir" base "$dir/src/core" -Dsegregation=segregation_base
build_side "$dir" work src/core -Dsegregation=segregation_work
g++ -O3 -std=c++20 bench/compare/main.cpp "$dir"/*.o -o "$dir/compare-core"
"$dir/compare-core" "${workloads[@]}"
