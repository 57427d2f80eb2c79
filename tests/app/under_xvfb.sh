#!/usr/bin/env bash
# under_xvfb.sh [--window-manager] PROGRAM [ARGUMENT...]: runs PROGRAM on Qt's xcb platform against
# an X server of its own (Xvfb on a display number the server picks free itself, so that runs side
# by side do not clash), and stops the server afterwards. With --window-manager, a window manager
# (Openbox) frames the windows as on a desktop, and SEGREGATION_WINDOW_MANAGER names it.
set -euo pipefail
manager=
if [[ ${1:-} == --window-manager ]]; then
  manager=openbox
  shift
fi
displays=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displays" 2>/dev/null &
server=$!
managed=
trap 'if [[ -n $managed ]]; then kill "$managed" 2>/dev/null; wait "$managed" 2>/dev/null; fi
      kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$displays"' EXIT
for _ in $(seq 100); do
  [[ -s $displays ]] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -s $displays ]] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displays")" QT_QPA_PLATFORM=xcb
if [[ -n $manager ]]; then
  openbox --sm-disable 2>/dev/null &
  managed=$!
  # The manager has taken over once it announces itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$managed" 2>/dev/null || { echo "$manager did not start" >&2; exit 1; }
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "$manager did not take over the display" >&2; exit 1; }
  export SEGREGATION_WINDOW_MANAGER=$manager
fi
"$@"
