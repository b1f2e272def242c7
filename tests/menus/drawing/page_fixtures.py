#!/usr/bin/env python3
"""The page probe's pictures and the page they make.
  page_fixtures.py make FOLDER        writes the TGA files under FOLDER/prompts
  page_fixtures.py check DUMP         compares a --dump frame (640 x 480 BGRA) with the page laid
                                      out here from the same pictures by the page rules
Positions come from the rules of the page pieces and the sampling from Direct3D's (see blend),
worked out here: the backdrop over the whole page,
the big sign at (20, 8) at 600 x 440, the title centred at (320, 57.5), five key_a pictures with
their left edges at x 300 and their middles at 150 + 40 n, and the prompt bar of A and B centred
on (320, 440): each button's middle at y 439, 4 units to its label, 22 between the items."""
import os
import struct
import sys

CLEAR = (0x20, 0x40, 0x60)  # r, g, b of the probe's clear
BACKDROP = (0, 0, 0, 160)


def pattern(width, height, seed):
    """Texels (r, g, b, a), top row first: every texel different, some half transparent."""
    texels = []
    for y in range(height):
        for x in range(width):
            a = 255 if (x + y + seed) % 3 else 128
            texels.append(((x * 7 + seed * 40) & 0xFF, (y * 5 + seed * 23) & 0xFF, (x * y + seed * 61) & 0xFF, a))
    return texels


# name, path under prompts/, width, height
PICTURES = [
    ("big_sign", "controls/big_sign.tga", 600, 440),
    ("welcome_title", "controls/welcome_title.tga", 90, 25),
    ("key_a", "controls/key_a.tga", 24, 20),
    ("xbox_a", "xbox_a_normal.tga", 20, 18),
    ("xbox_b", "xbox_b_normal.tga", 22, 18),
    ("diff_accept", "controls/diff_accept.tga", 40, 12),
    ("text_back", "text_back.tga", 36, 10),
]


def picture(name):
    for seed, (n, path, w, h) in enumerate(PICTURES):
        if n == name:
            return w, h, pattern(w, h, seed + 1)
    raise KeyError(name)


def write_tga(path, width, height, texels):
    """Uncompressed 32-bit, bottom row first (descriptor 8: eight alpha bits)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    rows = [texels[y * width:(y + 1) * width] for y in range(height)]
    with open(path, "wb") as f:
        f.write(header)
        for row in reversed(rows):
            f.write(bytes(v for (r, g, b, a) in row for v in (b, g, r, a)))


def make(folder):
    for seed, (name, path, w, h) in enumerate(PICTURES):
        write_tga(os.path.join(folder, "prompts", path), w, h, pattern(w, h, seed + 1))


def page():
    """The expected 640 x 480 picture as (r, g, b) floats."""
    pixels = [list(CLEAR) for _ in range(640 * 480)]

    def blend(left, top, width, height, texels):
        # Direct3D's rules, as the game's own pictures are drawn: pixel centres on whole numbers, so
        # a pixel covered by a quad from left to left + width (top-left rule) samples at u = x - left
        # texels; bilinear filtering between texel centres (i + 0.5), clamped at the edges.
        def tap(x, y):
            x = min(max(x, 0), width - 1)
            y = min(max(y, 0), height - 1)
            return texels[y * width + x]

        for py in range(top, top + height):
            sy = (py - top) - 0.5
            y0 = int(sy // 1)
            fy = sy - y0
            for px in range(left, left + width):
                sx = (px - left) - 0.5
                x0 = int(sx // 1)
                fx = sx - x0
                sample = [0.0, 0.0, 0.0, 0.0]
                for dx, dy, w in ((0, 0, (1 - fx) * (1 - fy)), (1, 0, fx * (1 - fy)), (0, 1, (1 - fx) * fy),
                                  (1, 1, fx * fy)):
                    if w == 0:
                        continue
                    t = tap(x0 + dx, y0 + dy)
                    for i in range(4):
                        sample[i] += t[i] * w
                a = sample[3] / 255
                p = pixels[py * 640 + px]
                for i in range(3):
                    p[i] = sample[i] * a + p[i] * (1 - a)

    blend(0, 0, 640, 480, [BACKDROP] * (640 * 480))
    w, h, t = picture("big_sign")
    blend(20, 8, w, h, t)
    w, h, t = picture("welcome_title")
    blend(int(320 - w / 2), int(57.5 - h / 2), w, h, t)
    w, h, t = picture("key_a")
    for row in range(5):
        blend(300, int(150 + 40 * row - h / 2), w, h, t)
    items = [(picture("xbox_a"), picture("diff_accept")), (picture("xbox_b"), picture("text_back"))]
    total = sum(button[0] + 4 + label[0] for button, label in items) + 22 * (len(items) - 1)
    left = 320 - total / 2
    for (bw, bh, bt), (lw, lh, lt) in items:
        blend(int(left), int(439 - bh / 2), bw, bh, bt)
        blend(int(left + bw + 4), int(440 - lh / 2), lw, lh, lt)
        left += bw + 4 + lw + 22
    return pixels


def check(dump):
    data = open(dump, "rb").read()
    if len(data) != 640 * 480 * 4:
        print("page check: the dump holds %d bytes, not 640 x 480 x 4" % len(data))
        return 1
    expected = page()
    worst, bad = 0, 0
    first = None
    for i, want in enumerate(expected):
        b, g, r = data[i * 4], data[i * 4 + 1], data[i * 4 + 2]
        diff = max(abs(r - want[0]), abs(g - want[1]), abs(b - want[2]))
        worst = max(worst, diff)
        if diff > 2:
            bad += 1
            if first is None:
                first = (i % 640, i // 640, (r, g, b), tuple(round(v) for v in want))
    print("page check: worst channel difference %d, %d pixels off by more than 2" % (worst, bad))
    if bad:
        print("page check: first at %s: dump %s, expected %s" % (first[:2], first[2], first[3]))
        return 1
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        sys.exit(check(sys.argv[2]))
