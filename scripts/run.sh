#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the program and opens its window. On a machine with no display it
# shows the program working on a virtual X display instead: it types 0, 1 and
# 0.0001 into the fields, finds the root, draws the graph, saves a screenshot,
# closes the window and reports the exit code.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${X3COS_BUILD_DIR:-build}
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  scripts/deps.sh build
else
  scripts/deps.sh build run
fi
# A first configure leaves the tests out (they need more packages); a build
# folder the test command has set up keeps them.
if [[ -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DX3COS_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target x3cos
program="$build/app/x3cos"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$program"
fi

screenshot=${X3COS_SCREENSHOT:-$PWD/$build/x3cos-screenshot.png}
echo "No display: running x3cos on a virtual X display."
exec env X3COS_XVFB_SCREEN=1024x768x24 scripts/with-xvfb.sh bash scripts/demo.sh "$program" "$screenshot"
