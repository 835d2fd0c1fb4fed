#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Instructions to the first frame, counted by callgrind, written as JSON.

  instructions.py BUILD PLATFORM OUT.json

Runs bench/start_x3cos (the window icon built into the program) and
bench/start_svgicon (the same with the icon drawn from the SVG at start)
once each under valgrind --tool=callgrind on the platform plugin PLATFORM,
and reads the instructions of the whole process, to its exit at the first
frame, from the "totals:" line of callgrind's output file. Callgrind counts
the same from run to run, whatever else the machine does. The output files
and valgrind's messages stay in OUT.json's folder.
"""

import json
import os
import subprocess
import sys

PROGRAMS = {"x3cos": "start_x3cos", "svgicon": "start_svgicon"}


def instructions(path):
    """The instruction count on the "totals:" line of a callgrind output file."""
    with open(path) as f:
        for line in f:
            if line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit(f"{path}: no totals line")


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    build, platform, out = argv[1:]
    folder = os.path.dirname(os.path.abspath(out))
    env = dict(os.environ, QT_QPA_PLATFORM=platform)
    log = os.path.splitext(out)[0] + ".log"
    result = {"platform": platform, "programs": {}}
    for name, program in PROGRAMS.items():
        counts = os.path.join(folder, f"callgrind-{program}-{platform}.out")
        command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={counts}",
                   os.path.join(build, "bench", program)]
        with open(log, "a") as errors:
            try:
                # Under callgrind a start-up takes seconds; one that never paints is ended.
                done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=errors, check=False,
                                      timeout=300)
            except subprocess.TimeoutExpired:
                sys.exit(f"{' '.join(command)} showed no first frame in 300 s; see {log}")
        if done.returncode != 0:
            sys.exit(f"{' '.join(command)} failed (status {done.returncode}); see {log}")
        result["programs"][name] = {"program": command[-1], "instructions": instructions(counts)}
    with open(out, "w") as f:
        json.dump(result, f, indent=1)


if __name__ == "__main__":
    main(sys.argv)
