#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes square PNG pictures as a C++ header of premultiplied ARGB pixels.

  pngtoargb.py OUT.h NAMESPACE PICTURE.png...

The header holds, per picture, its side and its pixels as 32-bit numbers
0xAARRGGBB, row by row, with the colour already multiplied by the alpha
(QImage::Format_ARGB32_Premultiplied): QImage can use them in place, with no
image-format plugin and no copy. Written as numbers, not bytes, they are right
on a machine of either byte order. Reads the PNG that rsvg-convert writes
(8-bit RGBA, not interlaced) with no library but zlib.
"""

import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_png(path):
    """Returns (width, height, rows), each row a bytes of R, G, B, A."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(SIGNATURE):
        sys.exit(f"{path}: not a PNG file")
    pos = len(SIGNATURE)
    header = None
    compressed = bytearray()
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if header is None:
        sys.exit(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"{path}: only 8-bit RGBA PNG without interlacing is read "
                 f"(bit depth {depth}, colour type {colour}, interlace {interlace})")
    raw = zlib.decompress(bytes(compressed))
    stride = width * 4
    if len(raw) != height * (stride + 1):
        sys.exit(f"{path}: {len(raw)} bytes of pixel data for {width} x {height}")
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up = previous[i]
            upper_left = previous[i - 4] if i >= 4 else 0
            if kind == 0:
                predicted = 0
            elif kind == 1:
                predicted = left
            elif kind == 2:
                predicted = up
            elif kind == 3:
                predicted = (left + up) // 2
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predicted = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
            else:
                sys.exit(f"{path}: unknown filter {kind} in row {y}")
            row[i] = (row[i] + predicted) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def premultiplied(red, green, blue, alpha):
    """0xAARRGGBB with each colour times alpha / 255, rounded to nearest."""
    def times(c):
        v = c * alpha
        return (v + (v >> 8) + 0x80) >> 8
    return (alpha << 24) | (times(red) << 16) | (times(green) << 8) | times(blue)


def main(argv):
    if len(argv) < 4:
        sys.exit("usage: pngtoargb.py OUT.h NAMESPACE PICTURE.png...")
    out, namespace, paths = argv[1], argv[2], argv[3:]
    lines = ["// SPDX-License-Identifier: MIT",
             "// Made when building, by cmake/pngtoargb.py; not to be edited.",
             "#pragma once", "", "#include <cstdint>", "", f"namespace {namespace} {{", ""]
    names = []
    for path in paths:
        width, height, rows = read_png(path)
        if width != height:
            sys.exit(f"{path}: {width} x {height} is not square")
        name = f"pixels{width}"
        names.append((width, name))
        lines.append(f"alignas(16) inline constexpr std::uint32_t {name}[{width * height}] = {{")
        for row in rows:
            values = [premultiplied(*row[i:i + 4]) for i in range(0, len(row), 4)]
            for i in range(0, len(values), 8):
                lines.append("    " + " ".join(f"0x{v:08x}u," for v in values[i:i + 8]))
        lines.append("};")
        lines.append("")
    lines.append("struct Picture {")
    lines.append("    int side;")
    lines.append("    const std::uint32_t* pixels;")
    lines.append("};")
    lines.append("")
    lines.append(f"inline constexpr Picture pictures[{len(names)}] = {{")
    lines += [f"    {{{side}, {name}}}," for side, name in names]
    lines.append("};")
    lines.append("")
    lines.append(f"}} // namespace {namespace}")
    text = "\n".join(lines) + "\n"
    with open(out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv)
