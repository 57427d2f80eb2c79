#!/usr/bin/env bash
# check_runner_docs.sh RUNNER MANUAL_PAGE_SOURCE README
#
# The runner's manual page and the README against the runner itself: every option that
# `--help` (and `merge --help`) lists is described in the manual page and named in the README,
# and every option that the manual page describes, or that a command of the README gives the
# runner, is one the runner has.
set -uo pipefail
runner=$1 page=$2 readme=$3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The long options that a help text lists (indented lines that start with an option, not the
# examples below them), one per line, sorted.
options_of_help() { grep -oE -- '^ +(-[a-z],)?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort -u; }

main_options=$("$runner" --help | options_of_help) || fail "$runner --help failed"
merge_options=$("$runner" merge --help | options_of_help) || fail "$runner merge --help failed"
[[ -n $main_options && -n $merge_options ]] || fail "no options found in the help texts"
all_options=$(printf '%s\n%s\n' "$main_options" "$merge_options" | sort -u)

# --help and --version are described as options, the others too; -h is --help's short form.
for option in $all_options; do
  grep -qF -- "*$option*" "$page" || fail "the manual page does not describe $option"
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" "$readme" || fail "the README does not name $option"
done

# Options the manual page describes (bold: *--name*) that the runner does not have.
for option in $(grep -oE -- '\*--[a-z][a-z-]*' "$page" | tr -d '*' | sort -u); do
  grep -qxF -- "$option" <<<"$all_options" || fail "the manual page describes $option, which the runner does not have"
done

# The README's commands of the runner: lines that run segregation-batch, with their continuation
# lines, each read from the program's name on. Options after `merge` are merge's.
commands=$(awk '
  /^```/ { block = !block; next }
  block {
    line = $0
    if (joined != "") { joined = joined " " line } else { joined = line }
    if (line ~ /\\$/) { sub(/\\$/, "", joined); next }
    if (joined ~ /segregation-batch /) { print joined }
    joined = ""
  }' "$readme")
[[ -n $commands ]] || fail "no command of the runner found in the README"
while IFS= read -r command; do
  args=${command##*segregation-batch }
  known=$main_options
  if [[ $args == merge* ]]; then
    known=$merge_options
  fi
  for option in $(grep -oE -- '(^| )--[a-z][a-z-]*' <<<"$args" | tr -d ' '); do
    grep -qxF -- "$option" <<<"$known" ||
      fail "the README runs the runner with $option, which it does not have: $command"
  done
done <<<"$commands"

echo "$(wc -l <<<"$all_options") options checked against the manual page and the README;" \
  "$(wc -l <<<"$commands") commands of the README checked"
((failures == 0))
