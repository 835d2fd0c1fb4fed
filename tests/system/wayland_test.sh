#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program runs natively on Wayland with Qt's Wayland plugin (qt6-wayland):
# on a headless Weston compositor of its own it starts with
# QT_QPA_PLATFORM=wayland and no X display, keeps running and prints nothing.
#   wayland_test.sh PROGRAM
set -euo pipefail
program=$1
. "$(dirname "$0")/keeps_running.sh"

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
  exit 1
}

export XDG_RUNTIME_DIR=$work
unset DISPLAY WAYLAND_DISPLAY
socket=x3cos-test
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
  >"$work/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do
  [[ -S "$work/$socket" ]] && break
  kill -0 "$compositor" 2>/dev/null || fail "weston did not start"
  sleep 0.1
done
[[ -S "$work/$socket" ]] || fail "weston made no socket"

keeps_running_for_a_second env WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$program"

said=$(cat "$work/stdout" "$work/stderr")
[[ -z "$said" ]] || fail "x3cos printed: $said"

echo "wayland_test: passed"
