#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Whole-process measurements for scripts/bench.sh, written as JSON.

  procbench.py startup BUILD PLATFORM OUT.json   start-up time and peak memory
                                                 of start_x3cos, start_minimal
                                                 and start_text, interleaved
  procbench.py firstclick BUILD OUT.json         first_click in fresh processes
                                                 (with the resident memory the
                                                 idle time after the first frame
                                                 added), and its --parts
  procbench.py session BUILD OUT.json            session runs

Each program runs on the platform plugin in QT_QPA_PLATFORM (startup sets it
to PLATFORM); its standard error goes to OUT.json's folder as a log.
"""

import json
import os
import random
import statistics
import sys
import time

STARTUP_RUNS = 21
STARTUP_WARMUP = 3
FIRST_CLICK_RUNS = 15
SESSION_RUNS = 3


def spawn(path, env, log, capture=None, args=()):
    """Runs path to its end; returns (wall seconds, peak resident KiB)."""
    stdout = os.open(capture, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644) if capture else os.open(os.devnull, os.O_WRONLY)
    stderr = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, stdout, 1), (os.POSIX_SPAWN_DUP2, stderr, 2)]
        start = time.perf_counter_ns()
        pid = os.posix_spawn(path, [path, *args], env, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        end = time.perf_counter_ns()
    finally:
        os.close(stdout)
        os.close(stderr)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit(f"{path} failed (status {status}); see {log}")
    return (end - start) / 1e9, usage.ru_maxrss


def startup(build, platform, out):
    env = dict(os.environ, QT_QPA_PLATFORM=platform)
    log = os.path.splitext(out)[0] + ".log"
    programs = {"x3cos": os.path.join(build, "bench", "start_x3cos"),
                "minimal": os.path.join(build, "bench", "start_minimal"),
                "text": os.path.join(build, "bench", "start_text")}
    for _ in range(STARTUP_WARMUP):
        for path in programs.values():
            spawn(path, env, log)
    runs = {name: {"seconds": [], "maxrss_kib": []} for name in programs}
    order = random.Random(1)
    for _ in range(STARTUP_RUNS):
        names = list(programs)
        order.shuffle(names)  # each round in a random order
        for name in names:
            seconds, rss = spawn(programs[name], env, log)
            runs[name]["seconds"].append(seconds)
            runs[name]["maxrss_kib"].append(rss)
    result = {name: {"runs": r, "median_seconds": statistics.median(r["seconds"]),
                     "median_maxrss_kib": statistics.median(r["maxrss_kib"])} for name, r in runs.items()}
    result["platform"] = platform
    with open(out, "w") as f:
        json.dump(result, f, indent=1)


def parse_fields(text):
    return {k: int(v) for k, v in (field.split("=") for field in text.split())}


def first_click(build, out):
    env = dict(os.environ)
    log = os.path.splitext(out)[0] + ".log"
    capture = os.path.splitext(out)[0] + ".txt"
    path = os.path.join(build, "bench", "first_click")
    firsts, warms, growths, click_growths = [], [], [], []
    for _ in range(FIRST_CLICK_RUNS):
        spawn(path, env, log, capture)
        with open(capture) as f:
            fields = parse_fields(f.read())
        firsts.append(fields["first"])
        warms.append(fields["warm"])
        growths.append(fields["idle_growth"])
        click_growths.append(fields["click_growth"])
    parts = []
    for _ in range(FIRST_CLICK_RUNS):
        spawn(path, env, log, capture, ["--parts"])
        with open(capture) as f:
            parts.append(parse_fields(f.read()))
    with open(out, "w") as f:
        json.dump({"first_ns": firsts, "warm_ns": warms, "median_first_ns": statistics.median(firsts),
                   "median_warm_ns": statistics.median(warms), "idle_growth_bytes": growths,
                   "median_idle_growth_bytes": statistics.median(growths), "click_growth_bytes": click_growths,
                   "median_click_growth_bytes": statistics.median(click_growths), "parts": parts,
                   "median_parts_ns": {k: statistics.median(p[k] for p in parts) for k in parts[0]}}, f, indent=1)


def session(build, out):
    env = dict(os.environ)
    log = os.path.splitext(out)[0] + ".log"
    capture = os.path.splitext(out)[0] + ".txt"
    path = os.path.join(build, "bench", "session")
    runs = []
    for _ in range(SESSION_RUNS):
        spawn(path, env, log, capture)
        with open(capture) as f:
            runs.append(parse_fields(f.read()))
    keys = runs[0].keys()
    with open(out, "w") as f:
        json.dump({"runs": runs, "median": {k: statistics.median(r[k] for r in runs) for k in keys}}, f, indent=1)


def main(argv):
    if len(argv) == 5 and argv[1] == "startup":
        startup(argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == "firstclick":
        first_click(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "session":
        session(argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
