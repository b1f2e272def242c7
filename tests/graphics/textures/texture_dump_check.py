#!/usr/bin/env python3
"""Checks what --dump-textures left after the test title's frames: each of the title's three
textures as a TGA that Pillow shows upright, named by the content hash computed here, and its line
in textures.txt. The expected pictures come from the title's own formulas, decoded by Pillow.
Usage: texture_dump_check.py RUN_FOLDER
"""
import io
import os
import struct
import sys

from PIL import Image


def argb_to_rgba(v):
    return (v >> 16 & 255, v >> 8 & 255, v & 255, v >> 24)


def content_hash(width, height, picture):
    value = 0x811C9DC5
    for y in reversed(range(height)):
        for texel in picture[y * width:(y + 1) * width]:
            value = ((value ^ (texel if texel >= 0x1000000 else 0)) * 16777619) & 0xFFFFFFFF
    return value


def linear_argb():
    return [((0 if x == 0 else 0xFF - y) << 24 | (y * 16) << 16 | (x * 8) << 8 | 0x40) for y in range(16) for x in range(32)]


def dxt1():
    blocks = b"".join(struct.pack("<HHI", 0xF800, 0x001F, 0x55555555 * i) for i in range(4))
    header = struct.pack("<4sIIIIIII44s", b"DDS ", 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000, 8, 8, len(blocks), 0, 0,
                         b"\0" * 44)
    header += struct.pack("<II4sIIIII", 32, 4, b"DXT1", 0, 0, 0, 0, 0) + struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    with Image.open(io.BytesIO(header + blocks)) as image:
        return [a << 24 | r << 16 | g << 8 | b for r, g, b, a in image.convert("RGBA").getdata()]


def rgb565():
    raw = b"".join(struct.pack("<H", (x * 2) << 11 | (y * 8) << 5 | (x + y)) for y in range(8) for x in range(16))
    image = Image.frombytes("RGB", (16, 8), raw, "raw", "BGR;16")
    return [0xFF000000 | r << 16 | g << 8 | b for r, g, b in image.getdata()]


def main():
    folder = sys.argv[1]
    dump = os.path.join(folder, "dump")
    failures = []
    expected_lines = []
    for width, height, fmt, picture in ((32, 16, 0x12, linear_argb()), (8, 8, 0x0C, dxt1()), (16, 8, 0x05, rgb565())):
        name = "%ux%u_%08x" % (width, height, content_hash(width, height, picture))
        expected_lines.append("%s state 20 levels 1 fmt %x" % (name, fmt))
        path = os.path.join(dump, name + ".tga")
        if not os.path.exists(path):
            failures.append("no %s.tga (have %s)" % (name, sorted(os.listdir(dump)) if os.path.isdir(dump) else "no folder"))
            continue
        with Image.open(path) as image:
            if image.size != (width, height) or image.mode != "RGBA":
                failures.append("%s: %s %s" % (name, image.size, image.mode))
                continue
            got = list(image.getdata())
        want = [argb_to_rgba(v) for v in picture]
        if got != want:
            at = next(i for i in range(len(want)) if got[i] != want[i])
            upside_down = [t for y in reversed(range(height)) for t in got[y * width:(y + 1) * width]] == want
            failures.append("%s: texel %d is %s, expected %s%s" % (name, at, got[at], want[at],
                                                                    " (the picture is upside down)" if upside_down else ""))
    listed = open(os.path.join(dump, "textures.txt")).read().splitlines() if os.path.exists(
        os.path.join(dump, "textures.txt")) else []
    if sorted(listed) != sorted(expected_lines):
        failures.append("textures.txt has %s, expected %s" % (listed, expected_lines))
    for failure in failures:
        print("texture dump: " + failure)
    print("texture dump: %d passed, %d failed" % (3 + 1 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
