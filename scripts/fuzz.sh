#!/usr/bin/env bash
# Fuzzes the number texts for a bounded time: scripts/fuzz.sh [seconds] (default 60).
# Builds the libFuzzer target with clang in build-fuzz/ and runs it on a scratch copy of the seed
# corpus, so the corpus in the repository only grows by hand. A finding is kept in
# build-fuzz/findings/ and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "usage: $0 [seconds]" >&2
  exit 2
fi

scripts/install-deps.sh --with-fuzzer

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSEGREGATION_BUILD_FUZZERS=ON -DSEGREGATION_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz -j "$(nproc)" --target fuzz_number_text

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -r fuzz/corpus/number_text "$scratch/corpus"
mkdir -p build-fuzz/findings

echo "Fuzzing the number texts for ${seconds} s on $(ls "$scratch/corpus" | wc -l) seed inputs"
build-fuzz/fuzz/fuzz_number_text "$scratch/corpus" \
  -dict=fuzz/number_text.dict -max_len=64 -max_total_time="$seconds" -timeout=10 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/findings/
echo "Corpus grew to $(ls "$scratch/corpus" | wc -l) inputs (in scratch, not kept)"
