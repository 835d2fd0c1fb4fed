#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the program on the current X display from the keyboard, the way a
# user would, and saves a screenshot of its window once the graph is on it.
# COMMAND, when given, runs then with the window still open (its id in
# $X3COS_WINDOW, all its output on standard output); the demo fails when it
# does.
#   demo.sh PROGRAM SCREENSHOT.png [COMMAND...]
set -euo pipefail
program=$1
screenshot=$2
shift 2
here=$(dirname "$0")

# Qt wants a private runtime folder, which a desktop session would give.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

QT_QPA_PLATFORM=xcb "$program" &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1 || true)
[[ -n "$window" ]] || { echo "demo: x3cos showed no window Form1 within 20 s" >&2; exit 1; }
# No window manager here: the keyboard follows the pointer.
xdotool mousemove --window "$window" 20 20
xdotool windowfocus --sync "$window"
python3 "$here/windowshows.py" "$window" painted
# The focus starts on Button1; Tab selects each field's whole text.
xdotool key --delay 50 Tab; xdotool type --delay 30 '0'
xdotool key --delay 50 Tab; xdotool type --delay 30 '1'
xdotool key --delay 50 Tab; xdotool type --delay 30 '0.0001'
xdotool key --delay 50 Tab Return     # Button2: find the root
xdotool key --delay 50 Tab Return     # Tab wraps to Button1: draw the graph
# The keys are handled in order: once the graph is drawn, so is the root.
drawn=0
python3 "$here/windowshows.py" "$window" graph || drawn=$?
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng > "$screenshot"
echo "Screenshot: $screenshot"
checked=0
if ((drawn == 0 && $# > 0)); then
  X3COS_WINDOW=$window "$@" 2>&1 || checked=$?
fi
python3 "$here/x11close.py" "$window"
status=0
wait "$pid" || status=$?
echo "x3cos exited with code $status"
((drawn == 0)) || exit "$drawn"
((checked == 0)) || { echo "demo: the check failed: $*"; exit "$checked"; }
exit "$status"
