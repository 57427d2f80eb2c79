#!/usr/bin/env bash
# Installs what is missing, builds the programs with Debian's hardening flags in build-package/,
# and makes their Debian packages in dist/: segregation (the window program),
# segregation-batch (the experiments runner, without Qt) and python3-segregation (the Python
# module), each one whose program or module this configuration builds. Further arguments go to
# cmake, for example -DSEGREGATION_WINDOW=OFF -DSEGREGATION_PYTHON=OFF for the runner's package
# alone.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build-package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# Only what the packages hold is built: cpack's install then builds nothing more.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEGREGATION_BUILD_BENCHMARKS=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS" "$@"
cmake --build "$build" -j "$(nproc)" --target packaged_files

rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack"
mkdir -p dist
for deb in "$build"/cpack/*.deb; do
  rm -f dist/"$(basename "$deb" | cut -d_ -f1)"_*.deb
  cp "$deb" dist/
  echo "dist/$(basename "$deb")"
done
