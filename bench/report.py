#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the benchmark table from the results scripts/bench.sh wrote.

  report.py RESULTS_DIR

RESULTS_DIR holds the folders of whole runs, run-1, run-2 and run-3 (or is
the folder of one run). One row per figure: ours, the reference, their ratio
(medians measured side by side in the same run), the target and whether it
is met. With several runs the ratio is the median of the runs' ratios, the
verdict is taken on that median, each run's ratio is shown beside it, and
ours and the reference are the figures of the run with the median ratio;
each run's own table is written to its folder as table.md. The last line
counts the targets met and missed.
"""

import contextlib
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
            for key in ("halvings", "texts", "values", "points", "evaluations", "ratio", "first_ns", "second_ns"):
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


def ratio_text(ratio, limit=None):
    """A ratio with two decimals, more where two would show the limit itself."""
    digits = 2
    while limit is not None and ratio != limit and digits < 6 and f"{ratio:.{digits}f}" == f"{limit:.{digits}f}":
        digits += 1
    return f"{ratio:.{digits}f}"


class Row:
    """One figure of one run: what is shown, and the value its verdict is taken on.

    value is the number the runs' median is taken of (the ratio, or the
    figure itself where a row has no ratio); met tells the verdict from a
    value (None for a row without a target); text shows a value in the
    column of each run's figures."""

    def __init__(self, figure, ours, reference, value, target, met, text, ratio=True):
        self.figure, self.ours, self.reference = figure, ours, reference
        self.value, self.target, self.met, self.text, self.ratio = value, target, met, text, ratio


class Table:
    def __init__(self):
        self.rows = []
        self.notes = []

    def ratio_row(self, figure, ours, reference, ratio, limit, strict=False):
        def met(value):
            return value < limit if strict else value <= limit
        self.rows.append(Row(figure, ours, reference, ratio, f"{'<' if strict else '≤'} {limit:g}", met,
                             lambda value: ratio_text(value, limit)))

    def plain_row(self, figure, ours, reference, value, text, target, met):
        """A row without a ratio: value is the figure the verdict met(value) is taken on."""
        self.rows.append(Row(figure, ours, reference, value, target, met, text, ratio=False))

    def info_row(self, figure, ours, reference, ratio):
        """A row shown for information, without a target."""
        self.rows.append(Row(figure, ours, reference, ratio, "—", None, ratio_text))


def combine(tables):
    """The rows of every run, each with its runs' median and the verdict on that median.

    The figures shown beside it (ours, the reference) are those of the run
    whose value is the median (the lower middle one for an even count)."""
    combined = []
    for rows in zip(*(t.rows for t in tables)):
        values = [r.value for r in rows]
        middle = statistics.median_low(values)
        shown = rows[values.index(middle)]
        median = statistics.median(values)
        ratio = shown.text(median) if shown.ratio else "—"
        runs = " / ".join(shown.text(v) for v in values)
        result = "—" if shown.met is None else ("met" if shown.met(median) else "missed")
        combined.append((shown.figure, shown.ours, shown.reference, ratio, runs, shown.target, result))
    return combined


def print_table(rows, runs, notes, notes_run):
    header = ["figure", "ours", "reference", "ratio" if runs == 1 else f"ratio (median of {runs} runs)",
              "each run's", "target", "result"]
    shown = [i for i in range(len(header)) if runs > 1 or i != 4] # one run: no column of each run's
    print("| " + " | ".join(header[i] for i in shown) + " |")
    print("|" + "|".join("---" for _ in shown) + "|")
    # In the order of their numbers, each number's rows as they were added.
    for row in sorted(rows, key=lambda r: int(r[0].split(".", 1)[0])):
        print("| " + " | ".join(row[i] for i in shown) + " |")
    met = sum(1 for r in rows if r[6] == "met")
    missed = sum(1 for r in rows if r[6] == "missed")
    if notes:
        print()
        print(f"Without targets, measured in {notes_run}:")
        for note in notes:
            print(f"- {note}")
    print()
    print(f"{met} targets met, {missed} missed")


def measure(results):
    """The table of one run, from its results folder."""
    table = Table()

    # 5: the root search
    root = gbench_medians(os.path.join(results, "root.json"))
    ours = root["BM_Bisect"]["ns"]
    gsl = root["BM_GslBisection"]["ns"]
    floor = root["BM_Evaluations15"]["ns"]
    table.ratio_row("5. Root search (0, 1, 0.0001), 13 halvings, vs GSL bisection "
                    f"({root['BM_GslBisection']['halvings']:.0f} iterations)", ns(ours), ns(gsl), ours / gsl, 1.0)
    table.ratio_row("5. Root search vs its 15 evaluations of f, each waiting on the sign before",
                    ns(ours), ns(floor), ours / floor, 1.05)
    free = root["BM_Evaluations15Free"]["ns"]
    chained = root["BM_Evaluations15Chained"]["ns"]
    table.notes.append(
        f"Root search: the same 15 evaluations all independent take {ns(free)} (the search {ours / free:.2f} times "
        f"that), each waiting on the value before through the data {ns(chained)} ({ours / chained:.2f}).")
    if "BM_BisectVsEvaluations15" in root and "BM_BisectVsGsl" in root:
        floor_rounds = root["BM_BisectVsEvaluations15"]
        gsl_rounds = root["BM_BisectVsGsl"]
        table.notes.append(
            "Root search timed round by round against the same (bench/alternating.h, 16 searches a round, "
            f"median of the rounds' ratios): against its 15 evaluations {floor_rounds['ratio']:.3f} "
            f"({ns(floor_rounds['first_ns'])} against {ns(floor_rounds['second_ns'])}), against GSL "
            f"{gsl_rounds['ratio']:.3f} ({ns(gsl_rounds['first_ns'])} against {ns(gsl_rounds['second_ns'])}).")
    per_halving = {name.split("/", 1)[1]: m["ns"] / m["halvings"]
                   for name, m in root.items() if name.startswith("BM_BisectGrowth/")}
    largest = max(per_halving, key=per_halving.get)
    smallest = min(per_halving, key=per_halving.get)
    table.ratio_row(f"5. Cost per halving over {len(per_halving)} searches: largest / smallest",
                    f"{ns(per_halving[largest])} ({largest})", f"{ns(per_halving[smallest])} ({smallest})",
                    per_halving[largest] / per_halving[smallest], 1.5)

    # 6, 7: number texts
    text = gbench_medians(os.path.join(results, "numbertext.json"))
    per_text = {k: v["ns"] / v["texts"] for k, v in text.items() if "texts" in v}
    per_value = {k: v["ns"] / v["values"] for k, v in text.items() if "values" in v}
    count = int(text["BM_ReadNumberText"]["texts"])
    table.ratio_row(f"6. Reading a field's text ({count} texts), per text, vs std::from_chars",
                    ns(per_text["BM_ReadNumberText"]), ns(per_text["BM_ReadFromChars"]),
                    per_text["BM_ReadNumberText"] / per_text["BM_ReadFromChars"], 1.0)
    table.ratio_row(f"7. Writing a number ({int(text['BM_WriteNumberText']['values'])} doubles), per number, "
                    "vs std::to_chars (general, 15 digits)", ns(per_value["BM_WriteNumberText"]),
                    ns(per_value["BM_WriteToChars"]),
                    per_value["BM_WriteNumberText"] / per_value["BM_WriteToChars"], 1.0)
    table.notes.append(
        f"Number texts against the C library: reading {ns(per_text['BM_ReadNumberText'])} per text against "
        f"strtod's {ns(per_text['BM_ReadStrtod'])} "
        f"({per_text['BM_ReadNumberText'] / per_text['BM_ReadStrtod']:.2f} times), writing "
        f"{ns(per_value['BM_WriteNumberText'])} per number against snprintf \"%.15g\"'s "
        f"{ns(per_value['BM_WriteSnprintf'])} "
        f"({per_value['BM_WriteNumberText'] / per_value['BM_WriteSnprintf']:.2f} times).")

    # 5: the graph
    graph = gbench_medians(os.path.join(results, "graph.json"))
    click = graph["BM_GraphClick"]["ns"]
    curve = graph["BM_CurveEvaluations"]["ns"]
    table.ratio_row(f"4. Graph click (warm, offscreen) vs {graph['BM_CurveEvaluations']['points']:,.0f} "
                    "evaluations of f in double", ns(click), ns(curve), click / curve, 2.0)
    first = load(results, "firstclick.json")
    table.ratio_row(f"4. First graph click, {len(first['first_ns'])} fresh processes, after 100 ms idle from the "
                    "first frame, vs the warm click", ns(first["median_first_ns"]), ns(first["median_warm_ns"]),
                    first["median_first_ns"] / first["median_warm_ns"], 3.0)
    growth = first["median_idle_growth_bytes"]
    table.plain_row("4. Resident memory the idle time after the first frame adds (the first click's preparation)",
                    f"{growth / 1e3:,.0f} kB",
                    f"the first click adds {first['median_click_growth_bytes'] / 1e3:,.0f} kB more", growth,
                    lambda value: f"{value / 1e3:,.0f} kB", "≤ 0.6 MB", lambda value: value <= 0.6e6)
    growths = first["idle_growth_bytes"]
    table.notes.append(
        f"The idle time after the first frame, in the {len(growths)} fresh processes: the resident memory grew by "
        f"{min(growths) / 1e3:,.0f} to {max(growths) / 1e3:,.0f} kB (the part of the bitmap made ahead, the "
        "graph font's engine, the pages of the font file and of code its first use touches).")
    parts = first["median_parts_ns"]
    table.notes.append(
        f"The graph click's steps, first and warm ({len(first['parts'])} fresh processes): the bitmap made on "
        f"first use {ns(parts['first_bitmap'])} and {ns(parts['warm_bitmap'])}, the surface with the graph's font "
        f"{ns(parts['first_surface'])} and {ns(parts['warm_surface'])}, the drawing {ns(parts['first_draw'])} and "
        f"{ns(parts['warm_draw'])}.")

    # 1, 3: start-up to the first frame, seen from another X client; in process, offscreen, as information
    frame = load(results, "firstframe.json")
    programs = frame["programs"]
    x, text, empty = programs["x3cos"], programs["text"], programs["minimal"]
    seconds, memory = x["median_seconds"], x["median_hwm_kib"]
    table.ratio_row(f"1. Start-up to the first frame (Xvfb, {frame['runs']} runs) vs a window with a label, "
                    "a button and a field", ns(seconds * 1e9), ns(text["median_seconds"] * 1e9),
                    seconds / text["median_seconds"], 1.03)
    table.ratio_row("1. Peak resident memory at the first frame vs that window", mib(memory),
                    mib(text["median_hwm_kib"]), memory / text["median_hwm_kib"], 1.02)
    table.ratio_row(f"1. Peak resident memory once the window has been idle for {frame['quiet_seconds']:g} s "
                    "(the first click's preparation made) vs that window's", mib(x["median_end_hwm_kib"]),
                    mib(text["median_end_hwm_kib"]), x["median_end_hwm_kib"] / text["median_end_hwm_kib"], 1.03)
    table.info_row("1. Start-up to the first frame vs an empty window", ns(seconds * 1e9),
                   ns(empty["median_seconds"] * 1e9), seconds / empty["median_seconds"])
    table.info_row("1. Peak resident memory at the first frame vs an empty window", mib(memory),
                   mib(empty["median_hwm_kib"]), memory / empty["median_hwm_kib"])
    for name, label in (("galculator", "galculator (GTK 3)"), ("kmplot", "kmplot (Qt 5, KDE)")):
        peer = programs[name]
        table.ratio_row(f"3. Start-up to the first frame vs {label}", ns(seconds * 1e9),
                        ns(peer["median_seconds"] * 1e9), seconds / peer["median_seconds"], 0.5)
        table.ratio_row(f"3. Peak resident memory at the first frame vs {label}", mib(memory),
                        mib(peer["median_hwm_kib"]), memory / peer["median_hwm_kib"], 1.0)
    table.notes.append(
        "Peak resident memory once each window had been idle for " f"{frame['quiet_seconds']:g} s: " +
        ", ".join(f"{label} {mib(programs[name]['median_end_hwm_kib'])}" for name, label in (
            ("x3cos", "x3cos"), ("text", "the window with a label, a button and a field"),
            ("minimal", "the empty window"), ("galculator", "galculator"), ("kmplot", "kmplot"))) + ".")
    start = load(results, "startup-offscreen.json")
    x, m, t = start["x3cos"], start["minimal"], start["text"]
    table.notes.append(
        f"Start-up in process, offscreen ({len(x['runs']['seconds'])} runs, to the turn of the event loop after "
        f"the first paint): x3cos {ns(x['median_seconds'] * 1e9)} and {mib(x['median_maxrss_kib'])}, the window "
        f"with a label, a button and a field {ns(t['median_seconds'] * 1e9)} and {mib(t['median_maxrss_kib'])} "
        f"({x['median_seconds'] / t['median_seconds']:.2f} and "
        f"{x['median_maxrss_kib'] / t['median_maxrss_kib']:.2f} times), the empty window "
        f"{ns(m['median_seconds'] * 1e9)} and {mib(m['median_maxrss_kib'])}.")

    # 2: the window icon built into the program against the same program drawing it from the SVG at start
    svgicon = programs["svgicon"]
    counts = {plugin: load(results, f"instructions-{plugin}.json")["programs"] for plugin in ("offscreen", "xcb")}
    saved = {}
    for plugin, label in (("offscreen", "offscreen"), ("xcb", "xcb on Xvfb")):
        built, drawn = counts[plugin]["x3cos"]["instructions"], counts[plugin]["svgicon"]["instructions"]
        saved[plugin] = drawn - built
        table.info_row("2. Window icon built in vs drawn from the SVG at start: instructions to the first frame "
                       f"(callgrind, {label})", f"{built / 1e6:.2f} M", f"{drawn / 1e6:.2f} M", built / drawn)
    table.info_row(f"2. Window icon built in vs drawn from the SVG at start: start-up to the first frame (Xvfb, "
                   f"{frame['runs']} runs)", ns(seconds * 1e9), ns(svgicon["median_seconds"] * 1e9),
                   seconds / svgicon["median_seconds"])
    table.info_row("2. Window icon built in vs drawn from the SVG at start: peak resident memory at the first frame",
                   mib(memory), mib(svgicon["median_hwm_kib"]), memory / svgicon["median_hwm_kib"])

    def icon_sizes(found):
        return " / ".join(", ".join(str(w) if w == h else f"{w}×{h}" for w, h in sizes) or "none"
                          for sizes in found) or "none"
    wanted = [[side, side] for side in (16, 32, 64, 128)]
    found = programs["x3cos"]["icon_sizes"]
    table.plain_row("2. Window icon sizes the window manager gets (_NET_WM_ICON)", icon_sizes(found),
                    f"from the SVG: {icon_sizes(svgicon['icon_sizes'])}",
                    1 if len(found) == 1 and sorted(found[0]) == wanted else 0,
                    lambda value: "all" if value == 1 else "not all", "16, 32, 64, 128", lambda value: value == 1)
    table.notes.append(
        "The window icon built in saves, against drawing it from the SVG at start: "
        f"{saved['offscreen'] / 1e6:.2f} M instructions offscreen, {saved['xcb'] / 1e6:.2f} M on xcb, "
        f"{(svgicon['median_hwm_kib'] - memory) / 1024:.2f} MiB of peak resident memory at the first frame "
        f"and {(svgicon['median_seconds'] - seconds) * 1e3:.2f} ms of start-up (medians, Xvfb).")

    # 8: a long session
    session = load(results, "session.json")
    runs = session["runs"]
    growth = statistics.median(r["rss_end"] - r["rss_start"] for r in runs)
    table.plain_row(f"8. Session, 10,000 clicks of each button ({len(runs)} runs): resident memory growth",
                    f"{growth / 1e3:,.0f} kB", f"{statistics.median(r['rss_start'] for r in runs) / 2**20:.1f} MiB at start",
                    growth, lambda value: f"{value / 1e3:,.0f} kB", "< 1 MB", lambda value: value < 1e6)
    spread = {key: statistics.median(r[key + "_p99"] / r[key + "_median"] for r in runs)
              for key in ("root", "graph", "spin")}
    median = {key: statistics.median(r[key + "_median"] for r in runs) for key in ("root", "spin")}
    table.ratio_row("8. Session, Button2 (root) clicks, 99th percentile / median, vs the same of a plain "
                    f"computation as long ({ns(median['spin'])} against {ns(median['root'])}), in the same rounds",
                    f"{spread['root']:.2f}", f"{spread['spin']:.2f}", spread["root"] / spread["spin"], 1.2)
    table.ratio_row("8. Session, Button1 (graph) clicks: 99th percentile vs median",
                    ns(statistics.median(r["graph_p99"] for r in runs)),
                    ns(statistics.median(r["graph_median"] for r in runs)), spread["graph"], 2.0)

    # 9: the extended format in software
    portable_root = gbench_medians(os.path.join(results, "root-portable.json"))["BM_Bisect"]["ns"]
    table.ratio_row("9. Root search (0, 1, 0.0001), the extended format in software vs on the x87 unit",
                    ns(portable_root), ns(ours), portable_root / ours, 3.0)
    portable_text = gbench_medians(os.path.join(results, "numbertext-portable.json"))["BM_ReadNumberText"]
    portable_read = portable_text["ns"] / portable_text["texts"]
    table.ratio_row(f"9. Reading a field's text ({count} texts), per text, the extended format in software "
                    "vs on the x87 unit", ns(portable_read), ns(per_text["BM_ReadNumberText"]),
                    portable_read / per_text["BM_ReadNumberText"], 3.0)

    # 10: the x87 unit's setting looked at, against taken as right, timed
    # against each other round by round (bench/alternating.h)
    root = gbench_medians(os.path.join(results, "root.json"))
    text = gbench_medians(os.path.join(results, "numbertext.json"))
    for figure, cost in (("Root search (0, 1, 0.0001)", root["BM_BisectX87Setting"]),
                         (f"Reading a field's text ({count} texts), per text,", text["BM_ReadX87Setting"])):
        table.ratio_row(f"10. {figure} with the x87 unit's setting looked at vs taken as right (median of the "
                        "rounds' ratios)", ns(cost["first_ns"]), ns(cost["second_ns"]), cost["ratio"], 1.02)

    return table


def run_folders(results):
    """The folders of the whole runs (run-1, run-2, ...), or the results folder itself for one run."""
    runs = sorted((d for d in os.listdir(results) if d.startswith("run-") and d[4:].isdigit()),
                  key=lambda d: int(d[4:]))
    return [os.path.join(results, d) for d in runs] or [results]


def run_times(folder):
    """When a run started and ended and the load average then, as scripts/bench.sh wrote them."""
    try:
        with open(os.path.join(folder, "times.json")) as f:
            return json.load(f)
    except OSError:
        return None


def main(results):
    folders = run_folders(results)
    tables = [measure(folder) for folder in folders]
    print(f"x3cos benchmarks, {time.strftime('%Y-%m-%d')}, {machine()}")
    print()
    for number, folder in enumerate(folders, 1):
        times = run_times(folder)
        if times:
            print(f"- Run {number}: {time.strftime('%H:%M', time.gmtime(times['start']))} to "
                  f"{time.strftime('%H:%M', time.gmtime(times['end']))} UTC "
                  f"({(times['end'] - times['start']) / 60:.1f} min), load average (1 min) "
                  f"{times['load_start']:.2f} at its start and {times['load_end']:.2f} at its end")
    if len(folders) > 1:
        print()
    last = len(folders)
    print_table(combine(tables), len(folders), tables[-1].notes,
                "the same run" if last == 1 else f"run {last} (each run's table is in run-N/table.md)")
    if len(folders) > 1:
        for folder, table in zip(folders, tables):
            with open(os.path.join(folder, "table.md"), "w") as f:
                with contextlib.redirect_stdout(f):
                    print_table(combine([table]), 1, table.notes, "the same run")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
