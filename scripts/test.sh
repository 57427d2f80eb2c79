#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in an optimised build and in
# a build with the address, undefined-behaviour and leak sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --with-web-tests

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# The optimised build also builds the browser page with emscripten and tests it in Chromium; the
# sanitizer build leaves it out.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEGREGATION_WEB_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSEGREGATION_SANITIZE=ON \
  -DSEGREGATION_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
