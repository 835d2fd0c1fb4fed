#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program on its own X display, driven from the keyboard as a user
# would: it finds the root, draws the graph, closes with exit code 0 and
# prints nothing on the console.
#   app_test.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$work"
rm -f "$work/screenshot.png" "$work/stderr.txt"
status=0
"$root/scripts/with-xvfb.sh" bash "$root/scripts/demo.sh" "$program" "$work/screenshot.png" \
  >"$work/stdout.txt" 2>"$work/stderr.txt" || status=$?
cat "$work/stdout.txt"
if [[ $status -ne 0 ]]; then
  echo "FAIL: exit code $status"; cat "$work/stderr.txt"; exit 1
fi
grep -q '^x3cos exited with code 0$' "$work/stdout.txt" || { echo "FAIL: no clean exit"; exit 1; }
if [[ -s "$work/stderr.txt" ]]; then
  echo "FAIL: the program printed on the console:"; cat "$work/stderr.txt"; exit 1
fi
[[ -s "$work/screenshot.png" ]] || { echo "FAIL: no screenshot"; exit 1; }
echo "PASS"
