# SPDX-License-Identifier: MIT
# Sourced by the shell tests that start the program: the program has no
# command line and runs until its window is closed, so "it starts" means it
# is still running a second later; it is stopped then. Its output goes to
# $work/stdout and $work/stderr. Uses the caller's $work, $pid and fail().
#   keeps_running_for_a_second COMMAND [ARG...]
keeps_running_for_a_second() {
  (cd "$work" && exec "$@" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
  sleep 1
  if ! kill -0 "$pid" 2>/dev/null; then
    local status=0
    wait "$pid" || status=$?
    pid=
    fail "x3cos exited after less than a second with code $status: $(cat "$work/stderr")"
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}
