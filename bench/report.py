#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the benchmark table from the results scripts/bench.sh wrote.

  report.py RESULTS_DIR

One row per figure: ours, the reference, their ratio (medians measured side
by side in the same run), the target and whether it is met. The last line
counts the targets met and missed.
"""

import json
import os
import platform
import statistics
import subprocess
import sys
import time


def gbench_medians(path):
    """Median real time in ns and counters of each benchmark in a Google Benchmark JSON file."""
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    medians = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            entry = {"ns": b["real_time"] * scale[b["time_unit"]]}
            for key in ("halvings", "texts", "values", "points", "evaluations"):
                if key in b:
                    entry[key] = b[key]
            medians[b["run_name"]] = entry
    return medians


def load(results, name):
    with open(os.path.join(results, name)) as f:
        return json.load(f)


def ns(value):
    if value >= 1e6:
        return f"{value / 1e6:.2f} ms"
    if value >= 1e4:
        return f"{value / 1e3:.1f} µs"
    if value >= 1e3:
        return f"{value / 1e3:.2f} µs"
    return f"{value:.1f} ns"


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    cores = os.cpu_count()
    try:
        cores = int(subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip())
    except (OSError, ValueError):
        pass
    return f"{model}, {cores} cores, {platform.system()} {platform.release()}"


class Table:
    def __init__(self):
        self.rows = []
        self.notes = []

    def ratio_row(self, figure, ours, reference, ratio, limit, strict=False):
        met = ratio < limit if strict else ratio <= limit
        target = f"{'<' if strict else '≤'} {limit:g}"
        self.rows.append((figure, ours, reference, f"{ratio:.2f}", target, "met" if met else "missed"))

    def plain_row(self, figure, ours, reference, ratio, target, met):
        self.rows.append((figure, ours, reference, ratio, target, "met" if met else "missed"))

    def print(self):
        header = ("figure", "ours", "reference", "ratio", "target", "result")
        print("| " + " | ".join(header) + " |")
        print("|" + "|".join("---" for _ in header) + "|")
        for row in self.rows:
            print("| " + " | ".join(row) + " |")
        met = sum(1 for r in self.rows if r[5] == "met")
        if self.notes:
            print()
            print("Without targets, measured in the same run:")
            for note in self.notes:
                print(f"- {note}")
        print()
        print(f"{met} targets met, {len(self.rows) - met} missed")


def main(results):
    table = Table()

    # 1, 2: the root search
    root = gbench_medians(os.path.join(results, "root.json"))
    ours = root["BM_Bisect"]["ns"]
    gsl = root["BM_GslBisection"]["ns"]
    floor = root["BM_Evaluations13"]["ns"]
    table.ratio_row("1. Root search (0, 1, 0.0001), 13 halvings, vs GSL bisection "
                    f"({root['BM_GslBisection']['halvings']:.0f} iterations)", ns(ours), ns(gsl), ours / gsl, 1.0)
    table.ratio_row("1. Root search vs 13 evaluations of f", ns(ours), ns(floor), ours / floor, 1.3)
    per_halving = {name.split("/", 1)[1]: m["ns"] / m["halvings"]
                   for name, m in root.items() if name.startswith("BM_BisectGrowth/")}
    largest = max(per_halving, key=per_halving.get)
    smallest = min(per_halving, key=per_halving.get)
    table.ratio_row(f"2. Cost per halving over {len(per_halving)} searches: largest / smallest",
                    f"{ns(per_halving[largest])} ({largest})", f"{ns(per_halving[smallest])} ({smallest})",
                    per_halving[largest] / per_halving[smallest], 1.5)

    # 3, 4: number texts
    text = gbench_medians(os.path.join(results, "numbertext.json"))
    per_text = {k: v["ns"] / v["texts"] for k, v in text.items() if "texts" in v}
    per_value = {k: v["ns"] / v["values"] for k, v in text.items() if "values" in v}
    count = int(text["BM_ReadNumberText"]["texts"])
    table.ratio_row(f"3. Reading a field's text ({count} texts), per text, vs std::from_chars",
                    ns(per_text["BM_ReadNumberText"]), ns(per_text["BM_ReadFromChars"]),
                    per_text["BM_ReadNumberText"] / per_text["BM_ReadFromChars"], 2.0)
    table.ratio_row("3. Reading a field's text vs strtod", ns(per_text["BM_ReadNumberText"]),
                    ns(per_text["BM_ReadStrtod"]), per_text["BM_ReadNumberText"] / per_text["BM_ReadStrtod"], 1.0)
    table.ratio_row(f"4. Writing a number ({int(text['BM_WriteNumberText']['values'])} doubles), per number, "
                    "vs snprintf \"%.15g\"", ns(per_value["BM_WriteNumberText"]), ns(per_value["BM_WriteSnprintf"]),
                    per_value["BM_WriteNumberText"] / per_value["BM_WriteSnprintf"], 0.5)

    # 5: the graph
    graph = gbench_medians(os.path.join(results, "graph.json"))
    click = graph["BM_GraphClick"]["ns"]
    curve = graph["BM_CurveEvaluations"]["ns"]
    table.ratio_row(f"5. Graph click (warm, offscreen) vs {graph['BM_CurveEvaluations']['points']:,.0f} "
                    "evaluations of f in double", ns(click), ns(curve), click / curve, 2.0)
    first = load(results, "firstclick.json")
    table.ratio_row(f"4. First graph click, {len(first['first_ns'])} fresh processes, after 100 ms idle from the "
                    "first frame, vs the warm click", ns(first["median_first_ns"]), ns(first["median_warm_ns"]),
                    first["median_first_ns"] / first["median_warm_ns"], 3.0)
    growth = first["median_idle_growth_bytes"]
    table.plain_row("4. Resident memory the idle time after the first frame adds (the first click's preparation)",
                    f"{growth / 1e3:,.0f} kB",
                    f"the first click adds {first['median_click_growth_bytes'] / 1e3:,.0f} kB more", "—", "≤ 0.6 MB",
                    growth <= 0.6e6)
    growths = first["idle_growth_bytes"]
    table.notes.append(
        f"The idle time after the first frame, in the {len(growths)} fresh processes: the resident memory grew by "
        f"{min(growths) / 1e3:,.0f} to {max(growths) / 1e3:,.0f} kB (448 KiB of the bitmap made ahead, the "
        "graph font's engine, the pages of the font file and of code its first use touches).")
    parts = first["median_parts_ns"]
    table.notes.append(
        f"The graph click's steps, first and warm ({len(first['parts'])} fresh processes): the bitmap made on "
        f"first use {ns(parts['first_bitmap'])} and {ns(parts['warm_bitmap'])}, the surface with the graph's font "
        f"{ns(parts['first_surface'])} and {ns(parts['warm_surface'])}, the drawing {ns(parts['first_draw'])} and "
        f"{ns(parts['warm_draw'])}.")

    # 6: start-up
    for name, label in (("startup-offscreen.json", "offscreen"), ("startup-xcb.json", "xcb on Xvfb")):
        start = load(results, name)
        runs = len(start["x3cos"]["runs"]["seconds"])
        x, m = start["x3cos"], start["minimal"]
        table.ratio_row(f"6. Start-up to the first frame, {label}, {runs} runs, vs an empty window",
                        ns(x["median_seconds"] * 1e9), ns(m["median_seconds"] * 1e9),
                        x["median_seconds"] / m["median_seconds"], 1.15)
        table.ratio_row(f"6. Peak resident memory, {label}, vs an empty window", mib(x["median_maxrss_kib"]),
                        mib(m["median_maxrss_kib"]), x["median_maxrss_kib"] / m["median_maxrss_kib"], 1.10)
        t = start["text"]
        table.notes.append(
            f"Start-up, {label}: the empty window with a label, a button and an entry field in it takes "
            f"{ns(t['median_seconds'] * 1e9)} and {mib(t['median_maxrss_kib'])} "
            f"({t['median_seconds'] / m['median_seconds']:.2f} and "
            f"{t['median_maxrss_kib'] / m['median_maxrss_kib']:.2f} times the empty window); the program takes "
            f"{x['median_seconds'] / t['median_seconds']:.2f} and {x['median_maxrss_kib'] / t['median_maxrss_kib']:.2f} "
            "times that window.")

    # 7: a long session
    session = load(results, "session.json")
    runs = session["runs"]
    growth = statistics.median(r["rss_end"] - r["rss_start"] for r in runs)
    table.plain_row(f"7. Session, 10,000 clicks of each button ({len(runs)} runs): resident memory growth",
                    f"{growth / 1e3:,.0f} kB", f"{statistics.median(r['rss_start'] for r in runs) / 2**20:.1f} MiB at start",
                    "—", "< 1 MB", growth < 1e6)
    for key, label in (("root", "Button2 (root)"), ("graph", "Button1 (graph)")):
        p99 = statistics.median(r[key + "_p99"] for r in runs)
        median = statistics.median(r[key + "_median"] for r in runs)
        table.ratio_row(f"7. Session, {label} clicks: 99th percentile vs median", ns(p99), ns(median),
                        p99 / median, 2.0)
    spin_p99 = statistics.median(r["spin_p99"] for r in runs)
    spin_median = statistics.median(r["spin_median"] for r in runs)
    table.notes.append(
        f"Session: a plain computation sized to a root click, timed in the same rounds: median {ns(spin_median)}, "
        f"99th percentile {ns(spin_p99)} ({spin_p99 / spin_median:.2f} times the median).")

    print(f"x3cos benchmarks, {time.strftime('%Y-%m-%d')}, {machine()}")
    print()
    table.print()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
