#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on its own virtual X display (used by the window tests that
# need a real X server for focus and activation, and by scripts/run.sh).
#   scripts/with-xvfb.sh command...   X3COS_XVFB_SCREEN=1024x768x24 sets the screen
set -euo pipefail
# -noreset: a server that resets when its last client leaves refuses the
# next one for a moment, which a test starting the program several times in
# a row would meet.
exec xvfb-run -a -s "-screen 0 ${X3COS_XVFB_SCREEN:-1280x1024x24} -dpi 96 -nolisten tcp -noreset" "$@"
