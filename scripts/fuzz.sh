#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for the
# given number of seconds (default 60), the targets side by side.
#   scripts/fuzz.sh [seconds]
# Each target starts from its seed corpus (tests/fuzz/corpus/<name>) and
# keeps what it finds in build-fuzz/corpus/<name>; a failing input is saved
# as build-fuzz/artifacts/<name>-crash-... and the log's end is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${X3COS_FUZZ_BUILD_DIR:-build-fuzz}
scripts/deps.sh build test >/dev/null
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DX3COS_FUZZ=ON -DX3COS_BUILD_GUI=OFF -DX3COS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target read_fuzzer write_fuzzer >/dev/null

pids=()
for name in read write; do
  mkdir -p "$build/corpus/$name" "$build/artifacts"
  dict=()
  [[ -f tests/fuzz/$name.dict ]] && dict=(-dict="tests/fuzz/$name.dict")
  "$build/tests/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$build/artifacts/$name-" "$build/corpus/$name" "tests/fuzz/corpus/$name" \
    >"$build/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for i in 0 1; do
  name=$([[ $i == 0 ]] && echo read || echo write)
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/$name.log")
    cov=$(grep -o 'cov: [0-9]*' "$build/$name.log" | tail -1)
    echo "fuzz ${name}_fuzzer: ${seconds} s, ${runs} runs (${rate}/s), ${cov}, no failure"
  else
    echo "fuzz ${name}_fuzzer: FAILED (log: $build/$name.log)"
    grep -v '^#' "$build/$name.log" | tail -40
    status=1
  fi
done
exit $status
