#!/usr/bin/env python3
"""Writes the pixel decoder's reference cases: each texel decoded by Pillow's raw unpackers.

Pillow widens a 5- or 6-bit channel by scaling (x * 255 / 31), the host by repeating the top bits
(x * 8 + x / 4), so where they differ the channel's field is taken back from Pillow's value and
widened the host's way; 4- and 8-bit channels are Pillow's values as they are.
Usage: make_pixel_reference.py OUTPUT.inc
"""
import random
import struct
import sys

from PIL import Image


def unpack(mode, rawmode, raw, width):
    return list(Image.frombytes(mode, (len(raw) // width, 1), raw, "raw", rawmode).getdata())


def field(value, bits):
    top = (1 << bits) - 1
    return round(value * top / 255)


def widen(x, bits):
    return (x << (8 - bits)) | (x >> (2 * bits - 8))


def argb(a, r, g, b):
    return a << 24 | r << 16 | g << 8 | b


def values16(rng):
    values = {0, 0xFFFF, 0x8000, 0x7FFF, 0x0001, 0x001F, 0x03E0, 0x7C00, 0xF800, 0x07E0, 0x000F, 0x00F0, 0x0F00,
              0xF000}
    for shift in (0, 4, 5, 8, 10, 11, 12):
        for x in range(64):
            values.add((x << shift) & 0xFFFF)
    while len(values) < 3000:
        values.add(rng.randrange(0x10000))
    return sorted(values)


def values32(rng):
    values = {0, 0xFFFFFFFF, 0xFF000000, 0x00FFFFFF, 0x80808080, 0x01020304}
    while len(values) < 2000:
        values.add(rng.getrandbits(32))
    return sorted(values)


def main():
    rng = random.Random(106)
    cases = []
    v16 = values16(rng)
    raw16 = b"".join(struct.pack("<H", v) for v in v16)
    v32 = values32(rng)
    raw32 = b"".join(struct.pack("<I", v) for v in v32)

    # 1-5-5-5: red in bits 10 to 14, the alpha bit at 15 (X1 formats always opaque).
    with_alpha = unpack("RGBA", "BGRA;15", raw16, 2)
    for fmt in (2, 3, 16, 28):
        for v, (r, g, b, a) in zip(v16, with_alpha):
            alpha = 0xFF if fmt in (3, 28) else a
            cases.append((fmt, v, argb(alpha, widen(field(r, 5), 5), widen(field(g, 5), 5), widen(field(b, 5), 5))))
    # 4-4-4-4: Pillow's RGBA;4B reads red from the low nibble, where the Xbox keeps blue.
    for fmt in (4, 29):
        for v, (low, g, high, a) in zip(v16, unpack("RGBA", "RGBA;4B", raw16, 2)):
            cases.append((fmt, v, argb(a, high, g, low)))
    # 5-6-5, opaque.
    for fmt in (5, 17):
        for v, (r, g, b) in zip(v16, unpack("RGB", "BGR;16", raw16, 2)):
            cases.append((fmt, v, argb(0xFF, widen(field(r, 5), 5), widen(field(g, 6), 6), widen(field(b, 5), 5))))
    # 8-8-8-8 as stored in memory (blue first), and the X8 forms opaque.
    for fmt in (6, 18):
        for v, (r, g, b, a) in zip(v32, unpack("RGBA", "BGRA", raw32, 4)):
            cases.append((fmt, v, argb(a, r, g, b)))
    for fmt in (7, 30):
        for v, (r, g, b) in zip(v32, unpack("RGB", "BGRX", raw32, 4)):
            cases.append((fmt, v, argb(0xFF, r, g, b)))

    with open(sys.argv[1], "w") as out:
        out.write("// Made by make_pixel_reference.py from Pillow's raw unpackers: {format, texel, ARGB}.\n")
        for fmt, v, expected in cases:
            out.write("{%u, 0x%08X, 0x%08X},\n" % (fmt, v, expected))


main()
