#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program on its own X display, driven from the keyboard as a user
# would (scripts/demo.sh): Label1 shows the root of x^3 - cos x between 0 and
# 1 to 0.0001, read over AT-SPI; the picture on the screen holds the curve,
# the axes and the ticks pixel for pixel as tests/system/graph_pixels.py
# works them out; the program closes with exit code 0 and prints nothing on
# the console. Runs the built program (CTest) and the installed one
# (install_test.sh, the package's autopkgtest).
#   app_test.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$work"
rm -f "$work/screenshot.png" "$work/screenshot.pnm" "$work/stderr.txt"
status=0
# The program offers its window over AT-SPI from the start, on the session
# bus that dbus-run-session makes. The console is the program's alone: what
# Xvfb and D-Bus say goes elsewhere.
# shellcheck disable=SC2016 # the inner shell expands its own arguments
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$root/scripts/with-xvfb.sh" dbus-run-session -- \
  bash -c 'exec bash "$1" "$2" "$3" "$4" root 2>"$5"' - "$root/scripts/demo.sh" "$program" \
  "$work/screenshot.png" "$here/window_check.py" "$work/stderr.txt" >"$work/stdout.txt" 2>"$work/session.txt" ||
  status=$?
cat "$work/stdout.txt"
if [[ $status -ne 0 ]]; then
  echo "FAIL: exit code $status"; cat "$work/stderr.txt" "$work/session.txt"; exit 1
fi
grep -q '^x3cos exited with code 0$' "$work/stdout.txt" || { echo "FAIL: no clean exit"; exit 1; }
if [[ -s "$work/stderr.txt" ]]; then
  echo "FAIL: the program printed on the console:"; cat "$work/stderr.txt"; exit 1
fi
[[ -s "$work/screenshot.png" ]] || { echo "FAIL: no screenshot"; exit 1; }
# Image1 is laid out at (72, 32) on the client area, which is the whole X
# window here (no window manager).
pngtopnm "$work/screenshot.png" >"$work/screenshot.pnm"
python3 "$here/graph_pixels.py" "$work/screenshot.pnm" 72 32 || { echo "FAIL: the graph on the screen"; exit 1; }
echo "PASS"
