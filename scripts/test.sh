#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test, then the checking builds, in order:
#   1. the normal build (GCC) and every test in it (CTest)
#   2. the GCC build with -Werror
#   3. the clang build with -Werror, AddressSanitizer and UndefinedBehavior-
#      Sanitizer, and every test in it
#   4. the window tests under valgrind memcheck (scripts/valgrind.sh)
#   5. clang-tidy and cppcheck (scripts/lint.sh)
#   6. each fuzzer for 20 seconds (scripts/fuzz.sh 20)
# Each stage prints a line or two; its whole output is in build-logs/ and
# its end is shown when it fails. The first failure stops the run.
#   scripts/test.sh            all stages
#   X3COS_QUICK=1 scripts/test.sh   stage 1 only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build test
build=${X3COS_BUILD_DIR:-build}
jobs=$(nproc)
logs=build-logs
mkdir -p "$logs"
began=$SECONDS

stage() {
  local name=$1 start=$SECONDS
  shift
  if "$@" >"$logs/$name.log" 2>&1; then
    echo "== $name: ok ($((SECONDS - start)) s)"
  else
    echo "== $name: FAILED ($((SECONDS - start)) s); the end of $logs/$name.log:"
    tail -n 80 "$logs/$name.log"
    exit 1
  fi
  # CTest's closing line, and each script's own summary lines
  grep -E '^[0-9]+% tests passed|^(valgrind|clang-tidy|cppcheck|fuzz)[: ]' "$logs/$name.log" || true
}

# (Run under `if`, where set -e does not apply: each step is chained.)
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DX3COS_BUILD_TESTS=ON "$@" &&
    cmake --build "$dir" -j"$jobs"
}

build_and_test() {
  configure_and_build "$@" && ctest --test-dir "$1" --output-on-failure -j"$jobs"
}

stage normal build_and_test "$build"
[[ ${X3COS_QUICK:-} == 1 ]] && exit 0
stage gcc-werror configure_and_build build-gcc-werror -DCMAKE_CXX_COMPILER=g++ -DX3COS_WERROR=ON
stage clang-werror-sanitize build_and_test build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DX3COS_WERROR=ON \
  -DX3COS_SANITIZE=ON
stage valgrind env X3COS_BUILD_DIR="$build" scripts/valgrind.sh
stage lint scripts/lint.sh
stage fuzz scripts/fuzz.sh 20
echo "== all stages passed in $((SECONDS - began)) s"
