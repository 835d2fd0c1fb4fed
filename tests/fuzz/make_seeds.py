#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the fuzzers' seed corpus into tests/fuzz/corpus/{read,write}/.

Reading seeds: every text of the examples in numbertext/numbertext.h's
header comment and of the tables in tests/unit/numbertext_test.cpp, under the
separators those tests use ('.', ',', '?', U+066B). Writing seeds: the values
of the writing examples as a double and as an extended value, and a few bit
patterns of the extended format's corners. A seed is the separator in UTF-8
followed by the text, or by 8 bytes of a double and 10 bytes of an extended
value (little-endian). File names are the SHA-1 of the content, as libFuzzer
names its own.

  tests/fuzz/make_seeds.py     (re-run after the tables change)
"""
import hashlib
import math
import pathlib
import re
import struct
import sys
from fractions import Fraction

root = pathlib.Path(__file__).resolve().parents[2]
out = root / "tests" / "fuzz" / "corpus"
SEPARATORS = [".", ",", "?", "\u066B"]


def c_string(literal):
    """The bytes of a C++ string literal's contents (simple escapes)."""
    body = literal[1:-1]
    data = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            data += c.encode()
            i += 1
            continue
        n = body[i + 1]
        if n == "x":
            m = re.match(r"[0-9A-Fa-f]+", body[i + 2:])
            data.append(int(m.group(0), 16))
            i += 2 + len(m.group(0))
        elif n.isdigit():
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            data.append(int(m.group(0), 8))
            i += 1 + len(m.group(0))
        else:
            data += {"n": b"\n", "t": b"\t", "r": b"\r", "\\": b"\\", "'": b"'", '"': b'"'}[n]
            i += 2
    return bytes(data)


def literals(text):
    # adjacent literals ("\xEF\xBF\xBD" "5") are one string
    joined = re.sub(r'"\s*"', "", text)
    return [c_string(m.group(0)) for m in re.finditer(r'"(?:[^"\\]|\\.)*"', joined)]


def read_texts():
    texts = set()
    header = (root / "numbertext" / "numbertext.h").read_text()
    comment = header[header.index("// Reading"):header.index("// Writing")]
    texts.update(literals(comment))
    tests = (root / "tests" / "unit" / "numbertext_test.cpp").read_text()
    for m in re.finditer(r'\{\s*("(?:[^"\\]|\\.)*")\s*,\s*(true|false)', tests):
        texts.add(c_string(m.group(1)))
    for m in re.finditer(r'std::string\(("(?:[^"\\]|\\.)*"),\s*(\d+)\)', tests):
        texts.add(c_string(m.group(1))[: int(m.group(2))])
    messages = tests[tests.index("TEST(NumberText, Messages)"):]
    messages = messages[: messages.index("\n}\n")]
    for m in re.finditer(r'\{\s*("(?:[^"\\]|\\.)*")\s*,\s*"', messages):
        texts.add(c_string(m.group(1)))
    # the long texts, shortened to the fuzzers' length
    texts.update({b"0." + b"3" * 200, b"0." + b"0" * 200 + b"1", b" " * 50 + b"2" + b" " * 50,
                  b"0.50000000000000000002710505431213761085018632002174854278564453125",
                  b"0.50000000000000000002710505431213761085018632002174854278564453125" + b"0" * 100 + b"1"})
    return texts


def extended(value):
    """The 10 bytes of the extended value nearest to a Fraction (or inf/nan)."""
    if isinstance(value, float) and math.isinf(value):
        return struct.pack("<QH", 1 << 63, 0x7FFF | (0x8000 if value < 0 else 0))
    if isinstance(value, float) and math.isnan(value):
        return struct.pack("<QH", 0xC000000000000000, 0x7FFF)
    f = Fraction(value)
    sign = 0x8000 if f < 0 or (f == 0 and math.copysign(1, float(value)) < 0) else 0
    f = abs(f)
    if f == 0:
        return struct.pack("<QH", 0, sign)
    e = f.numerator.bit_length() - f.denominator.bit_length() - 64
    while f / Fraction(2) ** e >= 2 ** 64:
        e += 1
    while f / Fraction(2) ** e < 2 ** 63:
        e -= 1
    e = max(e, -16445)
    q = f / Fraction(2) ** e
    sig = math.floor(q)
    rest = q - sig
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and sig % 2 == 1):
        sig += 1
    if sig == 2 ** 64:
        sig //= 2
        e += 1
    biased = e + 63 + 16383
    if sig < 2 ** 63:
        biased = 0
    return struct.pack("<QH", sig, biased | sign)


def double(value):
    if isinstance(value, Fraction):
        value = value.numerator / value.denominator if abs(value) < 2 ** 1024 else math.inf
    try:
        return struct.pack("<d", value)
    except OverflowError:
        return struct.pack("<d", math.inf)


def write_values():
    F = Fraction
    dmax = F(float.fromhex("0x1.fffffffffffffp1023"))
    ldmax = F(2 ** 64 - 1) * F(2) ** (16384 - 64)
    ldmin = F(2) ** -16382
    values = [F(20), F(-3), F(0), -0.0, F(1, 10000), F(1234, 10 ** 8), F(10) ** 14, F(10) ** 15, F(10) ** 20,
              F(1, 3), F(2, 3), F(0.1 + 0.2), F(math.nextafter(10.0, 0.0)), F(123456789012345678), F(1, 2),
              F(-1, 2), F(3, 2), F(100), F(123456, 1000), F(1, 10), F(1, 1000), F(99999, 10 ** 8),
              F(99999, 10 ** 9), F(1, 10 ** 5), F(999999999999999), F(9999999999999994, 10),
              F(9999999999999995, 10), F(9999999999999999), F(1234567890123456), F(123456789012345),
              F(12345678901234549, 10 ** 16), F(123456789012345499, 10 ** 17), F(1234567890123455, 10 ** 15),
              F(1234567890123454999, 10 ** 18), F(-25, 10) * F(10) ** 300, F(15, 10) / F(10) ** 300, dmax,
              F(2) ** -1022, F(2) ** -1074, ldmax, -ldmax, ldmin, ldmin / 2, F(2) ** -16445,
              -(F(2) ** -16445), F(1234567890123456785), math.inf, -math.inf, math.nan]
    seeds = [double(v) + extended(v) for v in values]
    # corners of the extended format: pseudo-denormal, unnormal, pseudo-infinity, NaNs
    for sig, se in [(1 << 63, 0), ((1 << 63) | 12345, 0x8000), (1 << 62, 0x3FFF), (0, 0x3FFF), (0, 0x7FFF),
                    (1, 0x7FFF), (0x4000000000000000, 0xFFFF), ((1 << 64) - 1, 0x7FFE), ((1 << 64) - 1, 1)]:
        seeds.append(double(F(1)) + struct.pack("<QH", sig, se))
    return seeds


def save(folder, seeds):
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for s in seeds:
        (folder / hashlib.sha1(s).hexdigest()).write_bytes(s)
    return len(set(seeds))


def main():
    reads = set()
    for text in read_texts():
        for sep in SEPARATORS:
            s = sep.encode()
            if sep != "." and s in text:
                continue
            reads.add(s + text.replace(b".", s))
    writes = {sep.encode() + w for w in write_values() for sep in SEPARATORS}
    print("read seeds:", save(out / "read", reads), " write seeds:", save(out / "write", writes))


if __name__ == "__main__":
    sys.exit(main())
