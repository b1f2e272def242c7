#!/usr/bin/env python3
"""The textured scene's window captures, for textured_window_x11_test.sh (the standard library only).

  textured_capture_check.py replacement FOLDER
      writes the checker's replacement picture into FOLDER/prompts/replace, named by the checker's
      content hash worked out here (FNV-1a over its 32-bit texels, the bottom row first, a texel of
      alpha 0 counted as 0), and prints its name
  textured_capture_check.py compare SCREEN.ppm DUMP.bgra X Y WIDTH HEIGHT [replaced]
      the window's area (X, Y, WIDTH, HEIGHT) of the screen's capture (ImageMagick's import) shows
      the dumped 640 x 480 frame, scaled by a whole factor and centred; with "replaced", quad 0 shows the replacement's texels. Prints "ok"
      or what differs."""
import struct
import sys

WIDTH, HEIGHT = 640, 480
QUAD0 = (32, 32)  # quad 0 of textured_scenes.h: the checker at 16 pixels a texel


def checker(x, y):
    return 0xFF000000 | (36 * x) << 16 | (36 * y) << 8 | (0xE0 if (x ^ y) & 1 else 0x20)


def replacement(x, y):
    return 0xFF000000 | (0x10 + 0x1C * y) << 16 | 0x80 << 8 | 0x1F * x


def content_hash(texels, width, height):
    h = 0x811C9DC5
    for row in reversed(range(height)):
        for x in range(width):
            t = texels[row * width + x]
            h = ((h ^ (0 if t < 0x1000000 else t)) * 16777619) & 0xFFFFFFFF
    return h


def write_replacement(folder):
    import os
    texels = [checker(x, y) for y in range(8) for x in range(8)]
    name = "8x8_%08x" % content_hash(texels, 8, 8)
    os.makedirs(os.path.join(folder, "prompts", "replace"), exist_ok=True)
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 8, 8, 32, 8)
    rows = b"".join(struct.pack("<8I", *[replacement(x, y) for x in range(8)]) for y in reversed(range(8)))
    with open(os.path.join(folder, "prompts", "replace", name + ".tga"), "wb") as f:
        f.write(header + rows)
    print(name)


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit("not an 8-bit P6 capture")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at:at + 3 * width * height]


def compare(capture, dump, area, replaced):
    screen_width, screen_height, rgb = read_ppm(capture)
    origin_x, origin_y, width, height = area
    if origin_x < 0 or origin_y < 0 or origin_x + width > screen_width or origin_y + height > screen_height:
        return "the window (%u, %u, %u x %u) is not all on the screen" % area
    frame = open(dump, "rb").read()
    if len(frame) != WIDTH * HEIGHT * 4:
        return "the dump holds %u bytes" % len(frame)
    scale = height // HEIGHT
    if scale < 1 or height % HEIGHT != 0 or width < WIDTH * scale:
        return "a capture of %ux%u holds no whole multiple of %ux%u" % (width, height, WIDTH, HEIGHT)
    left = (width - WIDTH * scale) // 2
    wrong, first = 0, ""
    for y in range(HEIGHT):
        for x in range(WIDTH):
            b, g, r = frame[4 * (y * WIDTH + x):4 * (y * WIDTH + x) + 3]
            at = 3 * ((origin_y + y * scale + scale // 2) * screen_width + origin_x + left + x * scale + scale // 2)
            if tuple(rgb[at:at + 3]) != (r, g, b):
                if wrong == 0:
                    first = "(%u, %u): shown %s, dumped %s" % (x, y, tuple(rgb[at:at + 3]), (r, g, b))
                wrong += 1
    if wrong:
        return "%u pixels differ from the dump, first %s" % (wrong, first)
    if replaced:
        for t in range(8):
            for s in range(8):
                x, y = QUAD0[0] + 16 * s + 8, QUAD0[1] + 16 * t + 8
                b, g, r = frame[4 * (y * WIDTH + x):4 * (y * WIDTH + x) + 3]
                want = replacement(s, t)
                if (r, g, b) != ((want >> 16) & 0xFF, (want >> 8) & 0xFF, want & 0xFF):
                    return "texel %u,%u of quad 0 shows %02x%02x%02x, not the replacement's %06x" % (
                        s, t, r, g, b, want & 0xFFFFFF)
    return "ok"


if __name__ == "__main__":
    if sys.argv[1] == "replacement":
        write_replacement(sys.argv[2])
    else:
        area = tuple(int(v) for v in sys.argv[4:8])
        print(compare(sys.argv[2], sys.argv[3], area, len(sys.argv) > 8 and sys.argv[8] == "replaced"))
