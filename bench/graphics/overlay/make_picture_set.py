#!/usr/bin/env python3
"""Makes a full PC data folder (FOLDER/Game data/PC) for the start-up benchmark at sizes like the
real ones: every prompt, title, sign and page picture the loader names with its "_hi" copy at twice
the size, sharper and substitute pictures, three font atlases with font.txt, four .kwp packs of 550
entries each (their texture data sparse: only the tables are read at start-up) and loose .kwt
files, about 450 files.
Beside the folder: files.txt, each file the loader reads with the bytes it reads (the plain peer
reads the same), and expect.txt, what the loader must find (a short load must not pass as a quick one).

usage: make_picture_set.py FOLDER"""
import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "graphics",
                                "overlay"))
from make_picture_fixtures import (BUTTONS, CONTROLS, DIFFICULTY, LAYOUTS, LOCATIONS, MENU_TITLES,  # noqa: E402
                                   PAGE_TITLES, PAUSE, QUESTIONS, STYLES)

PROMPT_SIZES = {"normal": (48, 48), "glow": (64, 64), "small": (32, 32)}
TITLE = (256, 64)
PAGE_TITLE = (512, 128)
CONTROL = (64, 64)
HIRES_COUNT = 24
HIRES = (256, 256)
SUBSTITUTE = (128, 128)
FONT_ATLAS = (4096, 96)
PACKS = 4
PACK_ENTRIES = 550
LOOSE_TEXTURES = 30
HD_TEXTURE_BYTES = 256 * 256 * 4 + 64


class Set:
    def __init__(self, folder):
        self.folder = folder
        self.pc = os.path.join(folder, "Game data", "PC")
        self.reads = []  # (relative path, bytes the loader reads)
        self.files = 0

    def put(self, relative, data, size=None, read=None):
        path = os.path.join(self.pc, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
            if size is not None:
                f.truncate(size)
        self.files += 1
        if read != 0:
            self.reads.append((relative, len(data) if read is None else read))

    def tga(self, relative, size, seed):
        width, height = size
        header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8 | (0x20 * (seed % 2)))
        row = bytes((seed * 7 + i * 13) & 0xFF for i in range(width * 4))
        self.put(relative, header + row * height)

    def pair(self, stem, size, seed):
        self.tga(stem + ".tga", size, seed)
        self.tga(stem + "_hi.tga", (size[0] * 2, size[1] * 2), seed + 1)


def make(folder):
    shutil.rmtree(folder, ignore_errors=True)
    s = Set(folder)
    seed = 1
    for layout in LAYOUTS:
        for button in BUTTONS:
            for style in STYLES:
                s.pair("prompts/%s_%s_%s" % (layout, button, style), PROMPT_SIZES[style], seed)
                seed += 2
    s.pair("prompts/text_back", (512, 64), seed)
    for name in MENU_TITLES + ["snd_title"] + PAUSE:
        s.pair("prompts/controls/" + name, TITLE, seed)
        seed += 2
    for style in STYLES:
        s.pair("prompts/key_del_" + style, PROMPT_SIZES[style], seed)
    s.tga("prompts/controls/shopper_bar.tga", (512, 32), seed)
    s.pair("prompts/controls/credit", TITLE, seed)
    for i in range(HIRES_COUNT):
        s.tga("prompts/hires/%dx%d_%08x.tga" % (64, 64, 0x1000 + i), HIRES, i)
    for i in range(8):
        s.tga("prompts/replace/%dx%d_%08x.tga" % (SUBSTITUTE + (0x2000 + i,)), SUBSTITUTE, i)
        s.tga("prompts/replace/%dx%d_%08x_hi.tga" % (SUBSTITUTE + (0x2000 + i,)), (256, 256), i + 1)
    for name in CONTROLS + QUESTIONS:
        s.pair("prompts/controls/" + name, CONTROL if name in CONTROLS else TITLE, seed)
        seed += 2
    for name in DIFFICULTY + LOCATIONS:
        s.tga("prompts/controls/%s.tga" % name, TITLE, seed)
        seed += 1
    for name in ("font_w", "font_y", "font_d"):
        s.tga("prompts/controls/%s_hi.tga" % name, FONT_ATLAS, seed)
    glyphs = ["%d %d %d %d" % (c, (c - 32) * 40, 40, 36) for c in range(32, 128)]
    s.put("prompts/controls/font.txt", ("%d\n" % FONT_ATLAS[1] + "\n".join(glyphs) + "\n").encode())
    for name in PAGE_TITLES:
        s.pair("prompts/controls/" + name, PAGE_TITLE, seed)
        seed += 2

    entry = 0
    for p in range(PACKS):
        table = b""
        for i in range(PACK_ENTRIES):
            table += struct.pack("<5I", 64 << (entry % 3), 64 << (entry // 3 % 3), entry * 2654435761 & 0xFFFFFFFF,
                                 8 + 20 * PACK_ENTRIES + i * HD_TEXTURE_BYTES, HD_TEXTURE_BYTES)
            entry += 1
        data = b"KWTP" + struct.pack("<I", PACK_ENTRIES) + table
        s.put("textures/pack_%d.kwp" % p, data, size=len(data) + PACK_ENTRIES * HD_TEXTURE_BYTES)
    for i in range(LOOSE_TEXTURES):
        s.put("textures/%dx%d_%08x.kwt" % (128, 128, 0x3000 + i), b"KWT1", size=HD_TEXTURE_BYTES, read=0)

    with open(os.path.join(folder, "files.txt"), "w") as f:
        f.write("".join("%s %d\n" % r for r in s.reads))
    with open(os.path.join(folder, "expect.txt"), "w") as f:
        f.write("files %d\nprompts %d\nsharper %d\nsubstitutes %d\nhd %d\nfont 1\n" %
                (s.files, 96, HIRES_COUNT + 8, 8, PACKS * PACK_ENTRIES + LOOSE_TEXTURES))
    print("made %d files in %s" % (s.files, folder))


if __name__ == "__main__":
    make(sys.argv[1])
