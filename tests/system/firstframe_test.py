#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The benchmark's outside view of a start-up (bench/firstframe.py) on known
# programs: a window painted in two steps has its first frame at the second
# one, the program's own window is the one found and shows its finished frame
# first (nothing blank or half drawn before it), a window partly off the
# screen is still read, the sizes of the pictures in a window's _NET_WM_ICON
# are read, and a program that leaves by itself fails the run with a message
# instead of hanging it. No timing is checked.
#   firstframe_test.py PROGRAM WORKDIR
# Needs an X display with no window manager (the test command gives one).
import json
import os
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CLIENT = os.path.join(HERE, "..", "..", "bench", "firstframe.py")
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from checks import check, failures  # noqa: E402


def paint_twice():
    """A window with an icon of a 3 by 2 and a 4 by 4 picture, filled black, then, 0.3 s later, white;
    then it waits to be ended."""
    import xcffib
    import xcffib.xproto

    conn = xcffib.connect()
    screen = conn.get_setup().roots[conn.pref_screen]
    window, gc = conn.generate_id(), conn.generate_id()
    conn.core.CreateWindow(screen.root_depth, window, screen.root, 20, 20, 240, 120, 0,
                           xcffib.xproto.WindowClass.InputOutput, screen.root_visual, 0, [])
    name = b"_NET_WM_ICON"
    icon = [3, 2, *range(1, 7), 4, 4, *range(0xFF000000, 0xFF000010)]
    conn.core.ChangeProperty(xcffib.xproto.PropMode.Replace, window,
                             conn.core.InternAtom(False, len(name), name).reply().atom, xcffib.xproto.Atom.CARDINAL,
                             32, len(icon), struct.pack(f"={len(icon)}I", *icon))
    conn.core.MapWindow(window)
    conn.core.CreateGC(gc, window, xcffib.xproto.GC.Foreground, [screen.black_pixel])
    conn.core.GetInputFocus().reply()
    time.sleep(0.05)
    for colour in (screen.black_pixel, screen.white_pixel):
        conn.core.ChangeGC(gc, xcffib.xproto.GC.Foreground, [colour])
        conn.core.PolyFillRectangle(window, gc, 1, [xcffib.xproto.RECTANGLE.synthetic(0, 0, 240, 120)])
        conn.core.GetInputFocus().reply()
        time.sleep(0.3)
    while True:
        time.sleep(1)


def screen_width():
    import xcffib
    import xcffib.xproto  # noqa: F401 (the core protocol)

    conn = xcffib.connect()
    width = conn.get_setup().roots[conn.pref_screen].width_in_pixels
    conn.disconnect()
    return width


def measure(work, name, *command):
    out = os.path.join(work, name + ".json")
    # Slow starts (an emulator, a sanitizer) are not what this checks.
    env = dict(os.environ, X3COS_FIRSTFRAME_CAP_SECONDS="60")
    run = subprocess.run([CLIENT, "once", out, *command], env=env, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        return None, run
    with open(out) as f:
        return json.load(f), run


def main(program, work):
    os.makedirs(work, exist_ok=True)

    result, run = measure(work, "twice", sys.executable, os.path.abspath(__file__), "--paint-twice")
    if check(result is not None, f"a window painted twice is measured ({run.stderr.strip()})"):
        check(result["window"] == [240, 120], f"its window is found: {result['window']}")
        check(result["damages"] >= 2, f"both paints are seen: {result['damages']} damages")
        check(result["first_frame_damage"] >= 1,
              f"the first frame is the white one, not the black: damage {result['first_frame_damage']}")
        check(result["hwm_kib"] > 0, f"its peak memory is read: {result['hwm_kib']} KiB")
        check(result["icon_sizes"] == [[3, 2], [4, 4]], f"its icon's sizes are read: {result['icon_sizes']}")

    result, run = measure(work, "x3cos", program)
    if check(result is not None, f"the program is measured ({run.stderr.strip()})"):
        check(result["window"] == [783, 540], f"its main window is found: {result['window']}")
        check(result["first_frame_damage"] == 0,
              f"the first thing its window shows is the finished frame: damage {result['first_frame_damage']} "
              f"of {result['damages']}")
        check(result["icon_sizes"] == [[16, 16], [32, 32], [64, 64], [128, 128]],
              f"its window icon has the sizes 16, 32, 64 and 128: {result['icon_sizes']}")

    # Of the 320 pixels inside the window's 1-pixel border, 120 are on the screen.
    geometry = f"320x100+{screen_width() - 121}+0"
    result, run = measure(work, "xlogo", "/usr/bin/xlogo", "-bw", "1", "-geometry", geometry)
    if check(result is not None, f"a window partly off the screen is measured ({run.stderr.strip()})"):
        check(result["window"] == [120, 100], f"its part on the screen is read: {result['window']}")
        check(result["icon_sizes"] == [], f"a window without an icon has none: {result['icon_sizes']}")

    result, run = measure(work, "true", "/bin/true")
    check(result is None and "left by itself" in run.stderr,
          f"a program that leaves at once fails the run with a message: {run.stderr.strip()}")

    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--paint-twice":
        paint_twice()
    elif len(sys.argv) == 3:
        sys.exit(main(sys.argv[1], sys.argv[2]))
    else:
        sys.exit("usage: firstframe_test.py PROGRAM WORKDIR")
