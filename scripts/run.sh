#!/usr/bin/env bash
# Installs what is missing, builds the program (and the experiments runner) and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target segregation segregation-batch
exec build/src/app/segregation
