#!/usr/bin/env bash
# under_xvfb.sh PROGRAM [ARGUMENT...]: runs PROGRAM on Qt's xcb platform against an X server of
# its own (Xvfb on a display number the server picks free itself, so that runs side by side do
# not clash), and stops the server afterwards.
set -euo pipefail
displays=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displays" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$displays"' EXIT
for _ in $(seq 100); do
  [[ -s $displays ]] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -s $displays ]] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displays")" QT_QPA_PLATFORM=xcb
"$@"
