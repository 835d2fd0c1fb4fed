#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the program on the current X display from the keyboard, the way a
# user would, and saves a screenshot of its window.
#   demo.sh PROGRAM SCREENSHOT.png
set -euo pipefail
program=$1
screenshot=$2
here=$(dirname "$0")

# Qt wants a private runtime folder, which a desktop session would give.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

QT_QPA_PLATFORM=xcb "$program" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
# No window manager here: the keyboard follows the pointer.
xdotool mousemove --window "$window" 20 20
xdotool windowfocus --sync "$window"
sleep 0.5
# The focus starts on Button1; Tab selects each field's whole text.
xdotool key --delay 50 Tab; xdotool type --delay 30 '0'
xdotool key --delay 50 Tab; xdotool type --delay 30 '1'
xdotool key --delay 50 Tab; xdotool type --delay 30 '0.0001'
xdotool key --delay 50 Tab Return     # Button2: find the root
xdotool key --delay 50 Tab Return     # Tab wraps to Button1: draw the graph
sleep 1
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng > "$screenshot"
echo "Screenshot: $screenshot"
python3 "$here/x11close.py" "$window"
status=0
wait "$pid" || status=$?
echo "x3cos exited with code $status"
exit "$status"
