#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program takes no command line: the options Qt would read for itself
# (-reverse mirrors the layout, -qwindowtitle sets the caption, -style the
# look, -platform the display plugin) change nothing. For each, the real
# program on its own X display: the caption is "Form1", the window is pixel
# for pixel the one started without arguments, and it closes with exit code
# 0 having printed nothing.
#   cmdline_test.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
if [[ -z "${DISPLAY:-}" ]]; then
  exec "$root/scripts/with-xvfb.sh" "$0" "$@"
fi
mkdir -p "$work"
rm -f "$work"/*.pnm "$work"/*.txt
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A picture of the window once it has been painted: two in a row alike.
picture() {
  local window=$1 file=$2
  xwd -id "$window" -silent | xwdtopnm 2>/dev/null >"$file"
  for ((i = 0; i < 20; i++)); do
    sleep 0.2
    xwd -id "$window" -silent | xwdtopnm 2>/dev/null >"$file.next"
    if cmp -s "$file" "$file.next"; then
      break
    fi
    mv "$file.next" "$file"
  done
  rm -f "$file.next"
}

# Starts the program with the given arguments, takes a picture of its window
# into $work/NAME.pnm, closes it and checks its caption, output and exit code.
run() {
  local name=$1
  shift
  "$program" "$@" >"$work/$name.stdout.txt" 2>"$work/$name.stderr.txt" &
  local pid=$! window="" status=0 caption
  for ((i = 0; i < 100; i++)); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    if [[ -n "$window" ]] || ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if [[ -z "$window" ]]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" || status=$?
    fail "x3cos $* showed no window (exit code $status): $(cat "$work/$name.stderr.txt")"
    return
  fi
  caption=$(xdotool getwindowname "$window")
  [[ "$caption" == Form1 ]] || fail "x3cos $*: caption '$caption', not 'Form1'"
  picture "$window" "$work/$name.pnm"
  python3 "$root/scripts/x11close.py" "$window"
  wait "$pid" || status=$?
  [[ $status -eq 0 ]] || fail "x3cos $*: exit code $status"
  [[ ! -s "$work/$name.stderr.txt" ]] || fail "x3cos $* printed: $(cat "$work/$name.stderr.txt")"
  if [[ "$name" != plain ]] && ! cmp -s "$work/plain.pnm" "$work/$name.pnm"; then
    fail "x3cos $*: the window differs from the one started without arguments ($work/$name.pnm)"
  fi
}

run plain
[[ -s "$work/plain.pnm" ]] || { echo "FAIL: no picture of the plain window"; exit 1; }
run reverse -reverse
run title -qwindowtitle Hello
run style -style windows
run platform -platform nosuch
run several -reverse -style windows -qwindowgeometry 300x200+0+0 -platform nosuch

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "PASS"
