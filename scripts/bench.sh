#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks (Release, in build-bench) and runs them all, then
# prints one table: ours, the reference, their ratio, the target and whether
# it is met, one row per figure, and "N targets met, M missed" last.
# The raw results (Google Benchmark JSON, whole-process runs, logs) are kept
# in build-bench/bench-results/run-1, run-2 and run-3: the table comes from
# three whole runs, one after the other, each row's ratio the median of the
# three. Takes about 13 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench

build=${X3COS_BENCH_BUILD_DIR:-build-bench}
options=(-DCMAKE_BUILD_TYPE=Release -DX3COS_BUILD_BENCH=ON)
# A first configuration leaves the tests out (they need the test packages);
# a build folder that already has them keeps them.
[[ -f "$build/CMakeCache.txt" ]] || options+=(-DX3COS_BUILD_TESTS=OFF)
echo "Building the benchmarks in $build"
cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target \
  root_bench numbertext_bench graph_bench first_click session start_x3cos start_svgicon start_minimal start_text \
  x3cos >/dev/null
# The same root search and reading with the extended format in software,
# the path of every processor without the x87 unit.
portable=${X3COS_BENCH_PORTABLE_BUILD_DIR:-build-bench-portable}
echo "Building the software extended format's benchmarks in $portable"
cmake -S . -B "$portable" -DCMAKE_BUILD_TYPE=Release -DX3COS_BUILD_BENCH=ON -DX3COS_PORTABLE_EXTENDED=ON \
  -DX3COS_BUILD_GUI=OFF -DX3COS_BUILD_TESTS=OFF >/dev/null
cmake --build "$portable" -j"$(nproc)" --target root_bench numbertext_bench >/dev/null

all_results=$build/bench-results
rm -rf "$all_results"
mkdir -p "$all_results"
# Qt wants a private runtime folder.
export XDG_RUNTIME_DIR=$PWD/$all_results/runtime
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Google Benchmark: every benchmark of a program repeated, the repetitions of
# all of them interleaved in a random order, medians reported. Each program
# is kept on one processor (X3COS_BENCH_CPU, by default the last one this
# process may use): on a
# virtual machine one processor can be much slower than another for a while,
# and a program moved between them gives its benchmarks medians from
# different ones.
bench_cpu=${X3COS_BENCH_CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
gbench() {
  local name=$1 program=$2
  shift 2
  echo "Running $name"
  taskset -c "$bench_cpu" "${bench_build:-$build}/bench/$program" --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.05 --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@" \
    >"$results/$name.txt" 2>"$results/$name.log"
}
load_average() { cut -d' ' -f1 /proc/loadavg; }

# One whole run of every benchmark into $results.
run_once() {
  gbench root root_bench
  gbench numbertext numbertext_bench
  bench_build=$portable gbench root-portable root_bench --benchmark_filter='^BM_Bisect$'
  bench_build=$portable gbench numbertext-portable numbertext_bench --benchmark_filter='^BM_ReadNumberText$'
  QT_QPA_PLATFORM=offscreen gbench graph graph_bench

  echo "Running the first click, the session and the start-up (offscreen)"
  QT_QPA_PLATFORM=offscreen python3 bench/procbench.py firstclick "$build" "$results/firstclick.json"
  # The session on one processor too, as the Google Benchmark programs.
  QT_QPA_PLATFORM=offscreen taskset -c "$bench_cpu" python3 bench/procbench.py session "$build" "$results/session.json"
  python3 bench/procbench.py startup "$build" offscreen "$results/startup-offscreen.json"
  echo "Counting the instructions to the first frame, window icon built in and from the SVG (callgrind)"
  python3 bench/instructions.py "$build" offscreen "$results/instructions-offscreen.json"
  scripts/with-xvfb.sh dbus-run-session -- python3 bench/instructions.py "$build" xcb "$results/instructions-xcb.json" \
    2>"$results/instructions-xcb-session.log" || { tail -n 5 "$results/instructions-xcb-session.log" >&2; exit 1; }
  # The program, the reference windows and the peers, seen from another X
  # client: one Xvfb display without a window manager and one D-Bus session for
  # the whole run, every program started the same way.
  echo "Running the start-up to the first frame (x3cos, reference windows, galculator, kmplot; Xvfb)"
  scripts/with-xvfb.sh dbus-run-session -- bench/firstframe.py startup "$build" "$results/firstframe.json" \
    >"$results/firstframe-session.log" 2>&1 || { tail -n 5 "$results/firstframe-session.log" >&2; exit 1; }
}

# Three whole runs, one after the other; the table gives each row's median
# of the three and its verdict on that median (X3COS_BENCH_RUNS=1 makes one
# run only, to try a change quickly).
runs=${X3COS_BENCH_RUNS:-3}
for run in $(seq "$runs"); do
  results=$all_results/run-$run
  mkdir -p "$results"
  echo "Run $run of $runs"
  start=$(date +%s) load_start=$(load_average)
  run_once
  printf '{"start": %s, "end": %s, "load_start": %s, "load_end": %s}\n' \
    "$start" "$(date +%s)" "$load_start" "$(load_average)" >"$results/times.json"
done

echo
python3 bench/report.py "$all_results" | tee "$all_results/table.md"
