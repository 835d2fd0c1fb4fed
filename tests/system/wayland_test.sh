#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program runs natively on Wayland with Qt's Wayland plugin (qt6-wayland),
# with no X display: on a headless Weston compositor of its own, read and
# driven over AT-SPI (tests/system/window_check.py drive), its window is made
# and shown, Button2 shows the root, Button1 draws the graph, and a bad entry
# opens the error box. The compositor's screenshot then holds the graph pixel
# for pixel (graph_pixels.py), and the program has printed nothing.
#   wayland_test.sh PROGRAM
# Needs a private D-Bus session (the test command gives one).
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d) # 0700: the private runtime folder Wayland wants
compositor=
pid=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  [[ -n "$compositor" ]] && kill "$compositor" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [[ -f "$work/weston.log" ]] && sed 's/^/weston: /' "$work/weston.log" >&2
  [[ -s "$work/stderr" ]] && sed 's/^/x3cos: /' "$work/stderr" >&2
  exit 1
}

export XDG_RUNTIME_DIR=$work
unset DISPLAY WAYLAND_DISPLAY
socket=x3cos-test
# Drawn in memory (pixman; --use-pixman before Weston 11 named renderers),
# and screenshots allowed (--debug).
renderer=--use-pixman
if weston --help 2>&1 | grep -q -- '--renderer='; then renderer=--renderer=pixman; fi
weston --backend=headless-backend.so "$renderer" --debug --socket="$socket" --idle-time=0 --no-config \
  >"$work/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do
  [[ -S "$work/$socket" ]] && break
  kill -0 "$compositor" 2>/dev/null || fail "weston did not start"
  sleep 0.1
done
[[ -S "$work/$socket" ]] || fail "weston made no socket"
export WAYLAND_DISPLAY=$socket

(cd "$work" && exec env QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" \
  >"$work/stdout" 2>"$work/stderr") &
pid=$!
"$here/window_check.py" drive || fail "the window over AT-SPI"

# The graph reaches the screen once the window has sent its next frame.
mkdir "$work/shots"
for _ in $(seq 50); do
  rm -f "$work/shots"/*.png
  (cd "$work/shots" && weston-screenshooter) || fail "weston-screenshooter"
  pngtopnm "$work/shots"/*.png >"$work/screen.pnm"
  python3 "$here/graph_pixels.py" "$work/screen.pnm" >"$work/graph.txt" && break
  sleep 0.1
done
cat "$work/graph.txt"
grep -q '^graph: all' "$work/graph.txt" || fail "the graph on the compositor's screen"
kill -0 "$pid" 2>/dev/null || fail "x3cos has exited"

said=$(cat "$work/stdout" "$work/stderr")
[[ -z "$said" ]] || fail "x3cos printed: $said"

echo "wayland_test: passed"
