#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks the graph on a screenshot of the window, pixel for pixel, against
the picture worked out here from the drawing rules alone:

- the curve: x from -3 in steps of 0.001 added up in doubles while x < 3,
  y = x*x*x - cos x, a black pixel at (round(100x) + 200, 200 - round(20y));
- the axes: row 200 and column 200; the ticks: columns 100, 200, 300 and 400
  from row 190 to 209, rows 0, 100, 200 and 300 from column 195 to 204;
- a tick label on an opaque white box with its top-left corner at
  (100k, 200) for -1, 0, 1 and 2 and at (195, 300), (195, 100), (195, 0)
  for -5, 5 and 10.

Every other pixel of the 409 x 313 picture is white. The labels' glyphs
differ between fonts and Qt releases, so inside a generous box around each
label only this is checked: the box hides the axis or tick at its corner and
holds some black (its text). Every pixel outside the boxes is checked.

    graph_pixels.py SCREENSHOT.pnm LEFT TOP
    graph_pixels.py SCREENSHOT.pnm

LEFT and TOP: where the picture's top-left pixel is on the screenshot; without
them, where the axis across begins: the first run of 100 black pixels across
(columns 0 to 99 of row 200, up to the label -1). Prints what differs and
exits 1 when anything does.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from windowshows import read_pnm  # noqa: E402

WIDTH, HEIGHT = 409, 313
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
COVERED = "covered"


def curve():
    x = -3.0
    while x < 3.0:
        x = x + 0.001
        y = x * x * x - math.cos(x)
        yield round(100 * x) + 200, 200 - round(20 * y)


def label_box(x, y, text):
    # No glyph of the window's 8-point font is wider than 8 pixels nor any
    # line of it higher than 16.
    return [(c, r) for c in range(x, x + 8 * len(text) + 3) for r in range(y, y + 16)]


def picture():
    """Each pixel of the picture that is not white, black or under a label
    (COVERED), drawn in order; and the labels, each with a pixel of a line
    its box hides."""
    drawn = dict.fromkeys(curve(), BLACK)
    drawn.update(((x, 200), BLACK) for x in range(500))
    drawn.update(((200, y), BLACK) for y in range(500))
    labels = []
    for i in (100, 200, 300, 400, 500):
        drawn.update(((i, y), BLACK) for y in range(190, 210))
        text = "%d" % ((i - 200) // 100)
        drawn.update(dict.fromkeys(label_box(i, 200, text), COVERED))
        labels.append((i, 200, text, (i, 201)))  # the tick below the axis
    for i in (100, 200, 300, 400):
        drawn.update(((x, 400 - i), BLACK) for x in range(195, 205))
        if i != 200:  # the origin's 0 is written once, on the axis across
            text = "%d" % ((i - 200) // 20)
            drawn.update(dict.fromkeys(label_box(195, 400 - i, text), COVERED))
            labels.append((195, 400 - i, text, (196, 400 - i)))  # the tick
    visible = {(x, y): v for (x, y), v in drawn.items() if 0 <= x < WIDTH and 0 <= y < HEIGHT}
    return visible, [label for label in labels if label[0] < WIDTH]


def find_axis(width, height, pixels):
    axis = b"\0" * 3 * 100
    for y in range(200, height):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        at = row.find(axis)
        while at >= 0 and at % 3:
            at = row.find(axis, at + 1)
        if at >= 0:
            return at // 3, y - 200
    return -1, -1


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        width, height, pixels = read_pnm(f.read(), path)
    if len(sys.argv) > 2:
        left, top = int(sys.argv[2]), int(sys.argv[3])
    else:
        left, top = find_axis(width, height, pixels)
    if left < 0 or top < 0 or left + WIDTH > width or top + HEIGHT > height:
        print("the %d x %d screenshot has no room for the picture at (%d, %d)" % (width, height, left, top))
        return 1

    def pixel(x, y):
        # Black or white within 2 (a compositor's screenshot may give white
        # as 254), or the colour found.
        at = 3 * ((top + y) * width + left + x)
        found = tuple(pixels[at:at + 3])
        return BLACK if max(found) <= 2 else WHITE if min(found) >= 253 else found

    drawn, labels = picture()
    problems = []
    for x, y, text, hidden in labels:
        box = [p for p in label_box(x, y, text) if drawn.get(p) == COVERED]
        if pixel(*hidden) != WHITE:
            problems.append("label %s: its box does not hide the line at %s: %s" % (text, hidden, pixel(*hidden)))
        if sum(pixel(*p) == BLACK for p in box) < 5:
            problems.append("label %s at (%d, %d): no text" % (text, x, y))
    wrong = []
    checked = black = 0
    for y in range(HEIGHT):
        for x in range(WIDTH):
            expected = drawn.get((x, y), WHITE)
            if expected == COVERED:
                continue
            checked += 1
            black += expected == BLACK
            if pixel(x, y) != expected:
                wrong.append("pixel (%d, %d) is %s, expected %s" % (
                    x, y, pixel(x, y), "black" if expected == BLACK else "white"))
    problems += wrong[:20]
    if len(wrong) > 20:
        problems.append("... %d pixels differ in all" % len(wrong))
    # The picture ends there: right of it and below it is the window.
    edge = [(WIDTH, y) for y in range(HEIGHT)] + [(x, HEIGHT) for x in range(WIDTH)]
    if any(pixel(x, y) == WHITE for x, y in edge if left + x < width and top + y < height):
        problems.append("the picture is larger than %d x %d" % (WIDTH, HEIGHT))
    for problem in problems:
        print("graph: " + problem)
    if not problems:
        print("graph: all %d pixels outside the labels as drawn (%d of them black), and the %d labels on "
              "their boxes" % (checked, black, len(labels)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
