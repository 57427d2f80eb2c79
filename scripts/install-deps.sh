#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks need, if any is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev                       # Qt 6 Widgets, Gui, Core and Test
  qt6-svg-dev                        # the experiment window's charts saved as SVG
  libgtest-dev libgmock-dev          # unit and window tests
  libbenchmark-dev                   # benchmarks
  libcli11-dev                       # the experiments runner's options
  gnuplot-nox                        # the experiments runner's figures
  parallel                           # the test that runs shards side by side
  fonts-wine fonts-dejavu-core       # Tahoma metrics, and a sans fallback
  librsvg2-bin scdoc                 # the icon's pictures and the manual pages, made when building
  dpkg-dev file                      # Debian packages: dpkg-shlibdeps, dpkg-buildflags
  lintian desktop-file-utils appstream groff-base man-db  # checks of the packages and their files
  xvfb xauth                         # the window's keys tested under a real X server
  openbox x11-utils                  # and its frame, under a window manager
  python3-dev pybind11-dev python3-pybind11 python3-numpy  # the Python module
  python3-pandas python3-tqdm        # its data frames and progress bars
  python3-pytest python3-nbclient python3-nbformat python3-ipykernel python3-matplotlib  # its tests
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
  packages+=(x11-apps imagemagick)  # screenshots of the window under Xvfb
fi
web_tests=
for option in "$@"; do
  case "$option" in
    # scripts/web.sh: the page built with emscripten, and served by Python's web server
    --with-web) packages+=(emscripten python3) ;;
    # the page's tests in scripts/test.sh: built as above, driven in Chromium from node
    --with-web-tests) packages+=(emscripten chromium) web_tests=1 ;;
  esac
done
# npm only where none is installed: a node not from Debian brings its own npm, which Debian's npm
# package would clash with.
if [[ -n "$web_tests" ]] && ! command -v npm >/dev/null; then
  packages+=(npm)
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

if [[ -n "$web_tests" ]]; then
  # playwright-core, exactly as web/package-lock.json pins it; it downloads no browser.
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
