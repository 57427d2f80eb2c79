#!/usr/bin/env bash
# validate_desktop_entry.sh FILE: desktop-file-validate, failing on its warnings as well as its
# errors. Its hints are shown and let pass: one says that an entry in both Education and Science
# may be listed under both in a menu, which is meant.
set -uo pipefail
out=$(desktop-file-validate "$1" 2>&1)
status=$?
[[ -n $out ]] && printf '%s\n' "$out"
((status == 0)) && ! printf '%s\n' "$out" | grep -v ': hint: ' | grep -q .
