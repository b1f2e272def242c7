#!/usr/bin/python3
"""The window shows what was dumped: each named --dump frame (BGRA, 640 x 480) must appear, at twice
its size and unsmoothed, in one of the window's captures (raw RGB of 1280 x 960, ImageMagick's
import). Prints the closest capture of a frame that none shows.
   scene_window_check.py FOLDER FRAME... (captures are FOLDER/capture_*.rgb)"""
import glob
import os
import sys

from PIL import Image, ImageChops

WIDTH, HEIGHT, SCALE = 640, 480, 2


def main():
    folder, frames = sys.argv[1], [int(f) for f in sys.argv[2:]]
    captures = []
    for path in sorted(glob.glob(os.path.join(folder, "capture_*.rgb"))):
        data = open(path, "rb").read()
        if len(data) == WIDTH * SCALE * HEIGHT * SCALE * 3:
            captures.append((path, data))
    if not captures:
        print("no whole capture of the window")
        return 1
    failures = 0
    for frame in frames:
        path = os.path.join(folder, "frame_%05u.bgra" % frame)
        data = open(path, "rb").read()
        if len(data) != WIDTH * HEIGHT * 4:
            print("%s holds %u bytes" % (path, len(data)))
            failures += 1
            continue
        picture = Image.frombytes("RGBA", (WIDTH, HEIGHT), data, "raw", "BGRA").convert("RGB")
        wanted = picture.resize((WIDTH * SCALE, HEIGHT * SCALE), Image.NEAREST)
        if any(capture == wanted.tobytes() for _, capture in captures):
            print("frame %u: shown" % frame)
            continue
        best = None
        for name, capture in captures:
            shown = Image.frombytes("RGB", (WIDTH * SCALE, HEIGHT * SCALE), capture)
            difference = ImageChops.difference(shown, wanted).convert("L").point(lambda v: 255 if v else 0)
            wrong = difference.histogram()[255]
            if best is None or wrong < best[0]:
                best = (wrong, name)
        print("FAILED: frame %u is in no capture; the closest, %s, differs in %u pixels" % (frame, best[1], best[0]))
        failures += 1
    print("%u captures of the window" % len(captures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
