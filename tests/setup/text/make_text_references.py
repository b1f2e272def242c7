#!/usr/bin/python3
"""Makes the text engine's references in OUT with tools independent of it: fontTools reads every
glyph's advance, the character map and the kern pairs of the real fonts; FontBuilder makes small
synthetic fonts for the outline rules; freetype-py composes text lines by the placement rules from
FreeType's own glyph bitmaps.

Usage: make_text_references.py SYSTEM_FONTS SETUP_FONTS OUT
"""
import io
import math
import os
import struct
import sys

import freetype
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

system, setup_fonts, out = sys.argv[1:4]
os.makedirs(out, exist_ok=True)

REAL_FONTS = {
    "dejavu-sans": "dejavu/DejaVuSans.ttf",
    "dejavu-sans-bold": "dejavu/DejaVuSans-Bold.ttf",
    "liberation-sans": "liberation2/LiberationSans-Regular.ttf",
    "free-serif": "freefont/FreeSerif.ttf",
}


def write_metrics(name, font, cmap):
    """numGlyphs, advances, the chosen map's (code, glyph) pairs and the first kern subtable's pairs."""
    order = font.getGlyphOrder()
    ids = {n: i for i, n in enumerate(order)}
    data = bytearray(struct.pack("<I", len(order)))
    for n in order:
        data += struct.pack("<I", font["hmtx"][n][0])
    data += struct.pack("<I", len(cmap))
    for code in sorted(cmap):
        data += struct.pack("<II", code, ids[cmap[code]])
    pairs = []
    if "kern" in font and font["kern"].version == 0 and font["kern"].kernTables[0].format == 0:
        pairs = [(ids[l], ids[r], v) for (l, r), v in font["kern"].kernTables[0].kernTable.items()]
    data += struct.pack("<I", len(pairs))
    for l, r, v in sorted(pairs):
        data += struct.pack("<IIi", l, r, v)
    open(os.path.join(out, name + ".metrics"), "wb").write(data)


def subtable(font, fmt):
    tables = [t for t in font["cmap"].tables if t.format == fmt and t.isUnicode()]
    return tables[-1].cmap if tables else None


for name, path in REAL_FONTS.items():
    font = TTFont(os.path.join(system, path))
    twelve = subtable(font, 12)
    write_metrics(name, font, twelve if twelve is not None else subtable(font, 4))
    if twelve is not None:
        # The same font with its format-12 maps taken out, so that format 4 is read too.
        font["cmap"].tables = [t for t in font["cmap"].tables if t.format != 12]
        font.save(os.path.join(out, name + "-format4.ttf"))
        write_metrics(name + "-format4", TTFont(os.path.join(out, name + "-format4.ttf")), subtable(font, 4))

# ---- Synthetic fonts ----


def square(x, y, size):
    pen = TTGlyphPen(None)
    pen.moveTo((x, y))
    pen.lineTo((x, y + size))
    pen.lineTo((x + size, y + size))
    pen.lineTo((x + size, y))
    pen.closePath()
    return pen.glyph()


def component(name, x=0, y=0, transform=None, points=None):
    c = GlyphComponent()
    c.glyphName = name
    c.flags = 0
    if points is not None:
        c.firstPt, c.secondPt = points
    else:
        c.x, c.y = x, y
    if transform is not None:
        c.transform = transform
    return c


def composite(*components):
    g = Glyph()
    g.numberOfContours = -1
    g.components = list(components)
    return g


def raw_contour(points):
    """One contour of (x, y, on-curve) points, exactly as given."""
    from fontTools.ttLib.tables._g_l_y_f import GlyphCoordinates
    g = Glyph()
    g.numberOfContours = 1
    g.coordinates = GlyphCoordinates([(x, y) for x, y, _ in points])
    g.flags = bytearray(1 if on else 0 for _, _, on in points)
    g.endPtsOfContours = [len(points) - 1]
    g.program = None
    from fontTools.ttLib.tables import ttProgram
    g.program = ttProgram.Program()
    g.program.fromBytecode(b"")
    return g


# Glyph names, in glyph order, with their characters.
glyphs = {".notdef": Glyph(), "empty": Glyph(), "square": square(100, 0, 400)}
chars = {0x20: "empty", 0x41: "square"}
# A chain nine composites deep: level k holds a square 500 units further right and level k + 1.
for k in range(9):
    parts = [component("square", 500 * k, 0)]
    if k < 8:
        parts.append(component("level%d" % (k + 1), 0, 0))
    glyphs["level%d" % k] = composite(*parts)
chars[0x42] = "level0"
# A square by x and y, then one placed by point numbers (which gives it no offset); and the same
# two squares by offsets only.
glyphs["points"] = composite(component("square", 600, 0), component("square", points=(2, 0)))
glyphs["offsets"] = composite(component("square", 600, 0), component("square", 0, 0))
glyphs["scaled"] = composite(component("square", 50, 40, transform=[[0.5, 0], [0, 0.5]]))
glyphs["xyscaled"] = composite(component("square", 50, 40, transform=[[0.75, 0], [0, 1.5]]))
glyphs["matrix"] = composite(component("square", 300, 0, transform=[[0.7, 0.3], [-0.4, 0.8]]))
glyphs["offcurve"] = raw_contour([(100, 100, 0), (500, 100, 0), (500, 500, 0), (100, 500, 0)])
glyphs["startoff"] = raw_contour([(300, 100, 0), (500, 300, 1), (300, 600, 0), (100, 300, 1)])
glyphs["huge"] = square(0, -15000, 30000)
for i, n in enumerate(["points", "offsets", "scaled", "xyscaled", "matrix", "offcurve", "startoff", "huge"]):
    chars[0x61 + i] = n
order = list(glyphs)


def build(cmap_platform_1_only=False):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(chars)
    fb.setupGlyf(glyphs)
    # The left side bearing is the glyph's xMin, as in real fonts (FreeType places outlines by it).
    metrics = {}
    glyf = fb.font["glyf"]
    for n in order:
        metrics[n] = (600 + 10 * order.index(n), getattr(glyf[n], "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Synthetic", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    if cmap_platform_1_only:
        from fontTools.ttLib.tables._c_m_a_p import cmap_format_6
        t = cmap_format_6(6)
        t.platformID, t.platEncID, t.language = 1, 0, 0
        t.cmap = {c: n for c, n in chars.items() if c < 256}
        fb.font["cmap"].tables = [t]
    data = io.BytesIO()
    fb.save(data)
    return data.getvalue()


def with_long_loca(data):
    """The same font with loca in its long form (fontTools chooses the short one when it can)."""
    font = TTFont(io.BytesIO(data))
    tags = sorted(font.reader.keys())
    raw = {t: bytearray(font.reader[t]) for t in tags}
    count = font["maxp"].numGlyphs
    shorts = struct.unpack(">%dH" % (count + 1), bytes(raw["loca"][:2 * (count + 1)]))
    raw["loca"] = bytearray(struct.pack(">%dI" % (count + 1), *[2 * s for s in shorts]))
    struct.pack_into(">h", raw["head"], 50, 1)
    header = struct.pack(">IHHHH", 0x00010000, len(tags), 0, 0, 0)
    offset = 12 + 16 * len(tags)
    directory, body = b"", b""
    for t in tags:
        body_padded = bytes(raw[t]) + b"\0" * (-len(raw[t]) % 4)
        directory += struct.pack(">4sIII", t.encode(), 0, offset + len(body), len(raw[t]))
        body += body_padded
    return header + directory + body


def with_format4_deltas(data):
    """The font with a format-4 map of its own: a segment read through the glyph array with a
    non-zero idDelta (an entry of 0 stays 0), one by idDelta alone, and the closing segment."""
    font = TTFont(io.BytesIO(data))
    square, level0, points = (font.getGlyphID(n) for n in ("square", "level0", "points"))
    segments = [(0x41, 0x43, 7), (0x61, 0x62, (points - 0x61) % 65536), (0xFFFF, 0xFFFF, 1)]
    count = len(segments)
    array = [(square - 7) % 65536, 0, (level0 - 7) % 65536]
    body = struct.pack(">%dH" % count, *[e for _, e, _ in segments]) + b"\0\0"
    body += struct.pack(">%dH" % count, *[s for s, _, _ in segments])
    body += struct.pack(">%dH" % count, *[d for _, _, d in segments])
    # The first segment's glyph array follows the idRangeOffset array: its offset from its own word.
    body += struct.pack(">%dH" % count, 2 * count, 0, 0)
    body += struct.pack(">%dH" % len(array), *array)
    header = struct.pack(">HHHHHHH", 4, 14 + len(body), 0, 2 * count, 4, 1, 2 * count - 4)
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + header + body
    from fontTools.ttLib.tables.DefaultTable import DefaultTable
    table = DefaultTable("cmap")
    table.data = cmap
    font["cmap"] = table
    out_data = io.BytesIO()
    font.save(out_data)
    return out_data.getvalue()


short = build()
open(os.path.join(out, "synthetic-format4.ttf"), "wb").write(with_format4_deltas(short))
assert TTFont(io.BytesIO(short))["head"].indexToLocFormat == 0
open(os.path.join(out, "synthetic-short.ttf"), "wb").write(short)
long_form = with_long_loca(short)
assert TTFont(io.BytesIO(long_form))["head"].indexToLocFormat == 1
open(os.path.join(out, "synthetic-long.ttf"), "wb").write(long_form)
open(os.path.join(out, "synthetic-mac-cmap.ttf"), "wb").write(build(cmap_platform_1_only=True))
with open(os.path.join(out, "synthetic-glyphs.txt"), "w") as names:
    names.write("\n".join("%s %d" % (n, i) for i, n in enumerate(order)) + "\n")

# ---- Text lines composed with FreeType's bitmaps ----

SETUP_FONTS = [
    "setup-font-0-dejavu-sans-bold.ttf",
    "setup-font-1-dejavu-sans.ttf",
    "setup-font-2-dejavu-serif-bold.ttf",
]
DIRECTIONS = [(1, 0), (-1, 0), (0, 1), (0, -1), (0.707, 0.707), (-0.707, 0.707), (0.707, -0.707), (-0.707, -0.707),
              (0.92, 0.38), (-0.92, 0.38), (0.92, -0.38), (-0.92, -0.38), (0.38, 0.92), (-0.38, 0.92), (0.38, -0.92),
              (-0.38, -0.92)]
# font, size, UI scale, x, y, alignment, text, colour, outline colour, outline width (< 0: plain), opacity
CASES = [
    (1, 16, 1.0, 4, 30, 0, "AVAWAY To. LT Yo, \u201cKerbwick\u201d \u2026 caf\u00e9 \u00b7 \u2713", 0x202020, 0, -1, 1.0),
    (0, 13, 1.5, 6, 24, 0, "Install into a folder", 0xFFFFFF, 0, -1, 0.8),
    (0, 20, 1.25, 200, 34, 1, "WAVE Tavern \u00c5ngstr\u00f6m", 0xFFFFFF, 0x1A3050, 1.5, 1.0),
    (2, 24, 1.0, 316, 40, 2, "The Quimbles Kerbwick", 0xF0C040, 0x402000, 2.0, 1.0),
    (1, 10, 2.0, 3.3, 20.7, 0, "r.w.Te,Ty kerning at 0.3 offsets", 0x3366CC, 0, -1, 1.0),
]
W, H = 320, 64


def blend(pixels, x, y, colour, a):
    if a <= 0.002 or not (0 <= x < W and 0 <= y < H):
        return
    if a >= 0.998:
        pixels[y * W + x] = colour
        return
    old = pixels[y * W + x]
    result = 0
    for shift in (16, 8, 0):
        o, n = old >> shift & 255, colour >> shift & 255
        result |= int(o + (n - o) * a) << shift
    pixels[y * W + x] = result


# freetype-py's get_kerning takes the two characters and looks their glyphs up itself.
def measure(face, size, text):
    units, previous = 0, None
    for ch in text:
        g = face.get_char_index(ord(ch))
        if previous is not None:
            units += face.get_kerning(previous, ch, freetype.FT_KERNING_UNSCALED).x
        units += face.get_advance(g, freetype.FT_LOAD_NO_SCALE)
        previous = ch
    return units * size / face.units_per_EM


def draw_raw(pixels, face, size, scale, x, y, text, colour, opacity, ox, oy):
    ps = size * scale
    face.set_char_size(int(round(ps * 64)))
    pen = (x + ox) * scale
    baseline = math.floor((y + oy) * scale)
    previous = None
    for ch in text:
        g = face.get_char_index(ord(ch))
        if previous is not None:
            pen += face.get_kerning(previous, ch, freetype.FT_KERNING_UNSCALED).x * ps / face.units_per_EM
        previous = ch
        face.load_glyph(g, freetype.FT_LOAD_NO_HINTING)
        face.glyph.render(freetype.FT_RENDER_MODE_NORMAL)
        bitmap = face.glyph.bitmap
        left = math.floor(pen + 0.5) + face.glyph.bitmap_left
        top = baseline - face.glyph.bitmap_top
        for row in range(bitmap.rows):
            for column in range(bitmap.width):
                c = bitmap.buffer[row * bitmap.pitch + column]
                if c:
                    blend(pixels, left + column, top + row, colour, c / 255.0 * opacity)
        pen += face.get_advance(g, freetype.FT_LOAD_NO_SCALE) * ps / face.units_per_EM


with open(os.path.join(out, "text-lines.bin"), "wb") as lines:
    lines.write(struct.pack("<III", len(CASES), W, H))
    for font, size, scale, x, y, alignment, text, colour, outline, width, opacity in CASES:
        face = freetype.Face(os.path.join(setup_fonts, SETUP_FONTS[font]))
        background = 0x8FA8C8
        pixels = [background] * (W * H)
        left = x - (measure(face, size, text) * (0.5 if alignment == 1 else 1.0) if alignment else 0)
        if width >= 0:
            for dx, dy in DIRECTIONS:
                draw_raw(pixels, face, size, scale, left, y, text, outline, 1.0, width * dx, width * dy)
        draw_raw(pixels, face, size, scale, left, y, text, colour, opacity, 0, 0)
        encoded = text.encode("utf-8")
        lines.write(struct.pack("<IffffIIIfffI", font, size, scale, x, y, alignment, colour, outline, width, opacity,
                                0, len(encoded)))
        lines.write(encoded)
        lines.write(struct.pack("<I", background))
        lines.write(struct.pack("<%dI" % len(pixels), *pixels))
