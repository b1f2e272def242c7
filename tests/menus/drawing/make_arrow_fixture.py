#!/usr/bin/env python3
"""Makes the scroll arrows' fixture: an asymmetric 2 x 3 picture (every texel different) and
ImageMagick's quarter turns of it, anticlockwise (-rotate -90) and clockwise (-rotate 90). Writes a
C++ include of A8R8G8B8 texels, rows top-down as the pictures are seen."""
import os
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 2, 3


def texel(x, y):
    # (a, r, g, b): distinct in every channel, alpha below 255 as well.
    return (255 - 40 * y, 10 + 50 * x + 7 * y, 200 - 30 * y, 20 * x + 60 * y + 5)


def write_pam(path, width, height, texels):
    with open(path, "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (width, height))
        f.write(bytes(v for (a, r, g, b) in texels for v in (r, g, b, a)))


def read_pam(path):
    data = open(path, "rb").read()
    end = data.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    header = dict(line.split(b" ", 1) for line in data[:end].split(b"\n")[1:-2])
    width, height = int(header[b"WIDTH"]), int(header[b"HEIGHT"])
    assert int(header[b"DEPTH"]) == 4
    body = data[end:]
    texels = [(body[i + 3], body[i], body[i + 1], body[i + 2]) for i in range(0, width * height * 4, 4)]
    return width, height, texels


def words(texels):
    return ", ".join("0x%02X%02X%02X%02Xu" % t for t in texels)


def main():
    out, tool = sys.argv[1], sys.argv[2]
    source = [texel(x, y) for y in range(HEIGHT) for x in range(WIDTH)]
    with tempfile.TemporaryDirectory() as folder:
        src = os.path.join(folder, "arrow.pam")
        write_pam(src, WIDTH, HEIGHT, source)
        turns = {}
        for name, angle in (("Anticlockwise", "-90"), ("Clockwise", "90")):
            dst = os.path.join(folder, name + ".pam")
            subprocess.run([tool, src, "-rotate", angle, "PAM:" + dst], check=True)
            turns[name] = read_pam(dst)
    lines = ["// Made by make_arrow_fixture.py with ImageMagick: do not edit.", "#pragma once", "#include <stdint.h>"]
    lines.append("constexpr uint32_t kArrowWidth = %d, kArrowHeight = %d;" % (WIDTH, HEIGHT))
    lines.append("constexpr uint32_t kArrowTopDown[] = {%s};" % words(source))
    for name, (w, h, texels) in turns.items():
        assert (w, h) == (HEIGHT, WIDTH), (name, w, h)
        lines.append("constexpr uint32_t kArrowTurned%s[] = {%s};" % (name, words(texels)))
    open(out, "w").write("\n".join(lines) + "\n")


main()
