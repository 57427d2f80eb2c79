#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in an optimised build and in
# a build with the address, undefined-behaviour and leak sanitizers. The builds are the presets
# of CMakePresets.json: `cmake --workflow --preset optimised` (or `sanitize`) does one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --with-web-tests

jobs=$(nproc)

# The optimised build also builds the browser page with emscripten and tests it in Chromium; the
# sanitizer build leaves it out, and the packages, which are made from the optimised build.
for preset in optimised sanitize; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
