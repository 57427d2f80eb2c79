#!/usr/bin/env bash
# Fuzzes every reader of outside input for a bounded time: scripts/fuzz.sh [seconds] [target...]
# (default 60 seconds each; targets number_text, seed_text, setting_lists and merge, all by
# default). Builds the libFuzzer targets with clang in build-fuzz/ and runs each on a scratch copy
# of its seed corpus, so the corpora in the repository only grow by hand. A finding is kept in
# build-fuzz/findings/ and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "usage: $0 [seconds] [number_text|seed_text|setting_lists|merge ...]" >&2
  exit 2
fi
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(number_text seed_text setting_lists merge)
fi
for target in "${targets[@]}"; do
  if [[ ! -d "fuzz/corpus/$target" ]]; then
    echo "no fuzz target '$target'; there are number_text, seed_text, setting_lists and merge" >&2
    exit 2
  fi
done

scripts/install-deps.sh --with-fuzzer

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSEGREGATION_BUILD_FUZZERS=ON -DSEGREGATION_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-fuzz/findings

for target in "${targets[@]}"; do
  cp -r "fuzz/corpus/$target" "$scratch/$target"
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
    -artifact_prefix="build-fuzz/findings/$target-")
  case "$target" in
    number_text) options+=(-dict=fuzz/number_text.dict -max_len=64) ;;
    seed_text) options+=(-dict=fuzz/number_text.dict -max_len=64) ;;
    setting_lists) options+=(-dict=fuzz/setting_lists.dict -max_len=256) ;;
    merge) options+=(-dict=fuzz/merge.dict -max_len=4096) ;;
  esac
  echo "== Fuzzing $target for ${seconds} s on $(ls "$scratch/$target" | wc -l) seed inputs"
  "build-fuzz/fuzz/fuzz_$target" "$scratch/$target" "${options[@]}"
  echo "Corpus of $target grew to $(ls "$scratch/$target" | wc -l) inputs (in scratch, not kept)"
done
