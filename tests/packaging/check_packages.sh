#!/usr/bin/env bash
# Builds the packages of a build folder with cpack, then checks each one as a user would get it:
# lintian finds no error, the control fields name what it needs, and its files, unpacked with
# dpkg-deb, work: the window program runs on the offscreen platform, the runner does a tiny sweep,
# the manual pages render, the desktop entry finds its program and icons, the Python module
# imports and makes a run.
#
# check_packages.sh BUILD_DIR WORK_DIR APP_ID VERSION PACKAGE...
set -euo pipefail
build=$1 work=$2 app_id=$3 version=$4
shift 4
packages=("$@")

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
}

# Lines of one control field of a package, such as Depends.
field() { dpkg-deb --field "$1" "$2"; }

# The groff warnings of a compressed manual page, if any.
page_warnings() { zcat "$1" | groff -man -Tutf8 -ww -z 2>&1; }

for package in "${packages[@]}"; do
  echo "== $package"
  debs=("$work/cpack/${package}_${version}-"*.deb)
  if [[ ! -f "${debs[0]}" ]]; then
    fail "$package: no package built"
    continue
  fi
  deb=${debs[0]}
  echo "$(basename "$deb"), contents:"
  dpkg-deb --contents "$deb" | awk '{print "  " $1, $6}'

  [[ $(field "$deb" Package) == "$package" ]] || fail "$package: named $(field "$deb" Package)"
  [[ $(field "$deb" Version) == "$version"-* ]] || fail "$package: version $(field "$deb" Version)"
  depends=$(field "$deb" Depends)
  echo "Depends: $depends"
  [[ $depends == *libc6* ]] || fail "$package: dpkg-shlibdeps gave no libraries: $depends"

  # Errors fail; warnings and notes are printed for the reader.
  echo "lintian:"
  if ! lintian --fail-on error --display-info "$deb" 2>&1 | sed 's/^/  /'; then
    fail "$package: lintian reports errors"
  fi

  root="$work/root/$package"
  mkdir -p "$root"
  dpkg-deb -x "$deb" "$root"
  doc="$root/usr/share/doc/$package"
  [[ -f $doc/copyright && -f $doc/changelog.Debian.gz ]] || fail "$package: no copyright or changelog"

  if [[ $package == python3-segregation ]]; then
    [[ $depends == *python3-numpy* && $depends == *"python3 (<< 3.12)"* ]] ||
      fail "python3-segregation: Python or numpy not among the dependencies: $depends"
    modules="$root/usr/lib/python3/dist-packages"
    extension=("$modules"/segregation/_core.cpython-*.so)
    [[ -f ${extension[0]} ]] || fail "python3-segregation: no extension in $modules/segregation"
    file -L "${extension[0]}" | grep ', stripped' >/dev/null ||
      fail "python3-segregation: extension not stripped"
    # Imported from another folder by Debian's interpreter, the module's files alone on its path.
    mkdir -p "$work/elsewhere"
    if ! (cd "$work/elsewhere" && env PYTHONPATH="$modules" PYTHONDONTWRITEBYTECODE=1 \
      /usr/bin/python3 -c "import segregation, sys
assert segregation.__file__.startswith(sys.argv[1]), segregation.__file__
frame = segregation.run(agents=100, centres='middle', seed=1, max_steps=50)
print(segregation.__version__, len(frame), frame.attrs['seed'])" "$modules"); then
      fail "python3-segregation: the installed module does not import or run"
    fi
    continue
  fi

  program="$root/usr/bin/$package"
  [[ -x $program ]] || fail "$package: no /usr/bin/$package"
  file -L "$program" | grep ', stripped' >/dev/null || fail "$package: program not stripped: $(file "$program")"
  page="$root/usr/share/man/man1/$package.1.gz"
  if [[ ! -f $page ]]; then
    fail "$package: no manual page"
  else
    warnings=$(page_warnings "$page")
    [[ -z $warnings ]] || fail "$package: manual page warnings: $warnings"
    zcat "$page" | grep "^\.TH \"\?$package\"\? \"\?1" >/dev/null || fail "$package: manual page not in section 1"
  fi

  case $package in
  segregation)
    [[ $depends == *libqt6widgets6* ]] || fail "segregation: Qt Widgets not among the dependencies"
    [[ $depends == *fonts-wine* ]] || fail "segregation: the Tahoma font not among the dependencies"

    desktop="$root/usr/share/applications/$app_id.desktop"
    [[ -f $desktop ]] || fail "segregation: no desktop entry $app_id.desktop"
    [[ -f $root/usr/share/metainfo/$app_id.metainfo.xml ]] || fail "segregation: no metainfo"
    if [[ -f $desktop ]]; then
      exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
      [[ -x $root/usr/bin/$exec_name ]] || fail "segregation: the desktop entry starts '$exec_name'"
      icon=$(sed -n 's/^Icon=//p' "$desktop")
      [[ $icon == "$app_id" ]] || fail "segregation: the desktop entry's icon is '$icon'"
      icons="$root/usr/share/icons/hicolor"
      [[ -f $icons/scalable/apps/$icon.svg ]] || fail "segregation: no scalable icon"
      for size in 48 128 256; do
        png="$icons/${size}x${size}/apps/$icon.png"
        if [[ ! -f $png ]]; then
          fail "segregation: no ${size} px icon"
        elif ! file "$png" | grep "PNG image data, $size x $size," >/dev/null; then
          fail "segregation: $(file "$png")"
        fi
      done
    fi

    # The installed program, with the system's Qt, keeps stepping until it is stopped.
    set +e
    QT_QPA_PLATFORM=offscreen timeout 3 "$program" >"$work/window.log" 2>&1
    status=$?
    set -e
    cat "$work/window.log"
    [[ $status -eq 124 ]] || fail "segregation: the installed program ended by itself ($status)"
    ;;
  segregation-batch)
    [[ $depends != *libqt* ]] || fail "segregation-batch: depends on Qt: $depends"
    needed=$(objdump -p "$program" | grep NEEDED || true)
    [[ $needed != *libQt* ]] || fail "segregation-batch: links Qt: $needed"

    "$program" --version | grep -F "$version" >/dev/null || fail "segregation-batch: --version does not say $version"
    records="$work/sweep.csv"
    if "$program" --agents 100 --threshold 3 --centres middle --runs 2 --max-steps 50 --seed 1 \
      --jobs 1 --quiet --out "$records"; then
      lines=$(grep -c . "$records" || true)
      # A header and one record per run.
      [[ $lines -ge 3 ]] || fail "segregation-batch: $lines lines written by a sweep of two runs"
      head -n 3 "$records"
    else
      fail "segregation-batch: the installed runner failed a tiny sweep"
    fi
    ;;
  esac
done

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "All package checks passed"
