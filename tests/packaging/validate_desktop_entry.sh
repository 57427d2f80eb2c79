#!/usr/bin/env bash
# validate_desktop_entry.sh FILE: desktop-file-validate, failing on its hints and warnings as well
# as its errors. A hint tells, for example, of an entry in two main categories, which some menus
# then list twice.
set -uo pipefail
out=$(desktop-file-validate "$1" 2>&1)
status=$?
[[ -n $out ]] && printf '%s\n' "$out"
((status == 0)) && [[ -z $out ]]
