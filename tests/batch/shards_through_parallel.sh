#!/usr/bin/env bash
# Makes a sweep as four shards run side by side by GNU parallel, merges them and checks that the
# result is the unsharded sweep byte for byte, for run records in CSV and step records in JSON
# lines. Usage: shards_through_parallel.sh PATH/TO/segregation-batch
set -euo pipefail
batch="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

check() {
  local name="$1"
  shift
  parallel --will-cite --halt now,fail=1 -j2 \
    "$batch" "$@" --quiet --shard {}/4 --out "$name.{}" ::: 0 1 2 3
  "$batch" merge --out "$name.merged" "$name".0 "$name".1 "$name".2 "$name".3
  "$batch" "$@" --quiet --out "$name.whole"
  if ! cmp "$name.merged" "$name.whole"; then
    echo "the merged shards differ from the unsharded sweep: $*" >&2
    exit 1
  fi
  records() { grep -cv '^#\|^agents,\|^{"sweep"' "$1"; }
  for k in 0 1 2 3; do
    # Every shard holds some runs, and fewer than the whole.
    [[ $(records "$name.$k") -gt 0 && $(records "$name.$k") -lt $(records "$name.whole") ]]
  done
  echo "$name: $(records "$name.whole") records, the merged shards equal the whole"
}

check runs --runs 6 --threshold 0:8:2 --centres both --max-steps 400 --seed 11
check steps --runs 3 --threshold 3,5 --agents 400,800 --max-steps 60 --seed 12 --series \
  --format jsonl
