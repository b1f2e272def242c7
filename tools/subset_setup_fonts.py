#!/usr/bin/python3
"""Subsets the setup's three fonts from Debian's fonts-dejavu-core to the characters its pages use,
keeping glyf, the legacy kern table (version 0, format 0) and a Unicode cmap. Run once after a font
or the character list changes; the results are committed in setup/fonts.

Usage: tools/subset_setup_fonts.py [FONT_FOLDER] [OUT_FOLDER]
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Font 0 labels and headings, font 1 running text, font 2 the title.
FONTS = [
    ("DejaVuSans-Bold.ttf", "setup-font-0-dejavu-sans-bold.ttf"),
    ("DejaVuSans.ttf", "setup-font-1-dejavu-sans.ttf"),
    ("DejaVuSerif-Bold.ttf", "setup-font-2-dejavu-serif-bold.ttf"),
]

# ASCII, Latin-1, the curly quotes, the ellipsis, the check mark and the replacement character
# (which the text engine draws for bad UTF-8).
CHARACTERS = (list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + [0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x2713, 0xFFFD])


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/truetype/dejavu"
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "setup", "fonts")
    os.makedirs(out, exist_ok=True)
    for name, result in FONTS:
        options = subset.Options()
        options.legacy_kern = True  # else the kern table is dropped
        options.hinting = False
        options.layout_features = []
        options.notdef_outline = True
        options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]  # copyright, names, version and licence
        font = TTFont(os.path.join(source, name))
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=CHARACTERS)
        subsetter.subset(font)
        # The engine needs glyf and the kern pairs; the layout tables only add bytes.
        for tag in ("GPOS", "GSUB", "GDEF", "FFTM", "MATH"):
            if tag in font:
                del font[tag]
        path = os.path.join(out, result)
        font.save(path)
        missing = [hex(c) for c in CHARACTERS if c not in font.getBestCmap()]
        print(f"{result}: {os.path.getsize(path)} bytes, {font['maxp'].numGlyphs} glyphs,"
              f" {len(font['kern'].kernTables[0].kernTable)} kern pairs, missing {missing or 'none'}")


if __name__ == "__main__":
    main()
