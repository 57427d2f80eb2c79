#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks need, if any is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev                       # Qt 6 Widgets, Gui, Core and Test
  libgtest-dev libgmock-dev          # unit and window tests
  libbenchmark-dev                   # benchmarks
  libcli11-dev                       # the experiments runner's options
  gnuplot-nox                        # the experiments runner's figures
  parallel                           # the test that runs shards side by side
  fonts-wine fonts-dejavu-core       # Tahoma metrics, and a sans fallback
  librsvg2-bin scdoc                 # the icon's pictures and the manual pages, made when building
  dpkg-dev file                      # Debian packages: dpkg-shlibdeps, dpkg-buildflags
  lintian desktop-file-utils appstream groff-base man-db  # checks of the packages and their files
)
if [[ "${1:-}" == "--with-fuzzer" ]]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
if [[ "${1:-}" == "--with-cluster" ]]; then
  packages+=(slurm-wlm munge)        # scripts/cluster-demo.sh: a one-node Slurm cluster
fi
if [[ "${1:-}" == "--with-valgrind" ]]; then
  packages+=(valgrind)               # scripts/count-instructions.sh
fi
if [[ "${1:-}" == "--with-xvfb" ]]; then
  packages+=(xvfb xauth x11-apps imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
