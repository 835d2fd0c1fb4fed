#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the window tests under valgrind memcheck: any memory error or any
# definite leak fails (tests/support/valgrind.supp lists the toolkit's own, kept on
# purpose). Uses the normal build folder (X3COS_BUILD_DIR, default build).
#   scripts/valgrind.sh
# Valgrind computes the x87 80-bit format with 64-bit doubles, so the number
# text tests, which check extended results bit for bit, are not run here;
# the sanitizer build covers them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build test >/dev/null
build=${X3COS_BUILD_DIR:-build}
cmake -S . -B "$build" -DX3COS_BUILD_TESTS=ON >/dev/null
tests=(tform1_test hostile_input_test qtsurface_test tform1_keys_test)
cmake --build "$build" -j"$(nproc)" --target "${tests[@]}" >/dev/null
runtime="$PWD/$build/tests/xdg-runtime"
mkdir -p "$runtime" && chmod 700 "$runtime"
memcheck=(valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite
          --error-exitcode=97 --child-silent-after-fork=yes --num-callers=30
          --suppressions="$PWD/tests/support/valgrind.supp")
status=0
for test in "${tests[@]}"; do
  log="$build/tests/$test.valgrind.txt"
  if [[ $test == tform1_keys_test ]]; then
    run=(env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" scripts/with-xvfb.sh)
  else
    run=(env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime")
  fi
  start=$SECONDS
  if "${run[@]}" "${memcheck[@]}" --log-file="$log" "$build/tests/$test" >"$log.out" 2>&1; then
    echo "valgrind $test: passed, no memory error, no definite leak ($((SECONDS - start)) s)"
  else
    echo "valgrind $test: FAILED (log: $log)"
    grep -E '^(FAIL|   )' "$log.out" | head -20 || true
    grep -A12 -E 'definitely lost in|Invalid|uninitialised|Mismatched' "$log" | head -60 || true
    status=1
  fi
done
exit $status
