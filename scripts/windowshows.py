#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Waits, ten seconds at most, until an X11 window shows something, read
back from the screen (xwd):

    windowshows.py WINDOW_ID painted   the window has drawn itself: three
                                       colours or more, where an unpainted
                                       window is one
    windowshows.py WINDOW_ID graph     a black line of 80 pixels across, as
                                       only the graph's axis draws

Exits 0 as soon as it does, 1 when the time is up.
"""
import subprocess
import sys
import time


def read_pnm(data, what="the screenshot"):
    """A binary PPM (P6, 8 bits a channel): width, height and the pixels."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(what + " is not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    if len(pixels) < 3 * width * height:
        raise ValueError(what + " is cut short")
    return width, height, pixels


def screenshot(window):
    xwd = subprocess.run(["xwd", "-id", window, "-silent"], capture_output=True, check=True).stdout
    return read_pnm(subprocess.run(["xwdtopnm"], input=xwd, capture_output=True, check=True).stdout)


def painted(width, height, pixels):
    return len({pixels[i:i + 3] for i in range(0, 3 * width * height, 3 * 97)}) >= 3


def graph(width, height, pixels):
    line = b"\0" * 3 * 80
    return any(line in pixels[3 * width * y:3 * width * (y + 1)] for y in range(height))


def main():
    window, what = sys.argv[1], sys.argv[2]
    condition = {"painted": painted, "graph": graph}[what]
    end = time.monotonic() + 10
    while True:
        if condition(*screenshot(window)):
            return 0
        if time.monotonic() > end:
            print("windowshows: after 10 s the window shows no " + what, file=sys.stderr)
            return 1
        time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(main())
