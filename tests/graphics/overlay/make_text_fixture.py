#!/usr/bin/env python3
"""Makes the text-line fixture: a small generated host font (three atlases with overlapping glyphs
and half-transparent columns), and for a few lines the pictures ImageMagick makes of them: each
glyph laid "over" the line in turn, and a box reduction of every 4 x 4 block (the last block of rows
alone, as it holds fewer rows). The line's own compositing is in whole numbers, which can sit a step
below ImageMagick's; so that the two roundings do not add up, the reduction is made of the line as
those whole-number rules lay it, worked out here from the glyphs. The keys are FNV-1a worked out
here too. Writes a C++ include."""
import os
import subprocess
import sys
import tempfile

HEIGHT = 10  # not a multiple of 4: the last block of rows is short
ATLAS_WIDTH = 48
# code: (atlas column, glyph width, advance); advances below the width make glyphs overlap.
GLYPHS = {
    ord("?"): (0, 6, 5),
    ord("A"): (6, 7, 5),
    ord("B"): (13, 6, 6),
    ord(" "): (19, 0, 4),
    ord("W"): (19, 9, 6),
    ord("k"): (28, 5, 2),
}
# (text as bytes, font)
LINES = [
    (b"AB", 0),
    (b"AB", 1),
    (b"BA", 0),  # the last glyph reaches past its advance
    (b"WAW?B", 2),
    (b"Bkkk A", 1),
    (b"A\x01B\xc3", 0),  # codes outside 32 to 126 draw as "?"
    (b"A?B?", 0),
    (b"~A", 5),  # a code with no glyph; a font past 2 draws with atlas 0
    (b"", 0),
]


def fnv1a_key(text, font):
    key = 0x811C9DC5
    for byte in text:
        key = ((key ^ byte) * 16777619) & 0xFFFFFFFF
    return (((key ^ (font + 256)) * 16777619) & 0xFFFFFFFF) | 1


def atlas_texel(font, column, row):
    """A8R8G8B8 as (a, r, g, b): opaque, half-transparent and empty columns, varying by row."""
    seed = (font * 7919 + column * 131 + row * 17) * 2654435761 & 0xFFFFFFFF
    alphas = [255, 128, 192, 0, 160, 255, 128, 224]
    a = alphas[(column + font) % len(alphas)]
    if (row + column) % 7 == 3:
        a = 0
    return (a, seed >> 24 & 0xFF, seed >> 16 & 0xFF, seed >> 8 & 0xFF)


def write_pam(path, width, height, texels):
    with open(path, "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (width, height))
        f.write(bytes(v for (a, r, g, b) in texels for v in (r, g, b, a)))


def read_pam(path):
    data = open(path, "rb").read()
    end = data.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    fields = {}
    for line in data[:end].decode().splitlines()[1:-1]:
        name, _, value = line.partition(" ")
        fields[name] = value
    width, height, depth = int(fields["WIDTH"]), int(fields["HEIGHT"]), int(fields["DEPTH"])
    assert int(fields["MAXVAL"]) == 255
    raw = data[end:]
    texels = []
    for i in range(width * height):
        v = raw[i * depth:(i + 1) * depth]
        if depth == 4:
            texels.append((v[3], v[0], v[1], v[2]))
        elif depth == 3:
            texels.append((255, v[0], v[1], v[2]))
        elif depth == 2:
            texels.append((v[1], v[0], v[0], v[0]))
        else:
            texels.append((255, v[0], v[0], v[0]))
    return width, height, texels


def packed(texel):
    a, r, g, b = texel
    return a << 24 | r << 16 | g << 8 | b


def line_layout(text):
    codes = [c if 32 <= c <= 126 else ord("?") for c in text]
    width = sum(GLYPHS.get(c, (0, 0, 0))[2] for c in codes)
    if codes:
        _, last_width, last_advance = GLYPHS.get(codes[-1], (0, 0, 0))
        width += max(0, last_width - last_advance)
    width = max(4, (width + 3) // 4 * 4)
    pens, pen = [], 0
    for c in codes:
        pens.append((c, pen))
        pen += GLYPHS.get(c, (0, 0, 0))[2]
    return width, pens


def over_in_whole_numbers(source, destination):
    a = source[0]
    if a == 0:
        return destination
    if a == 255 or destination[0] == 0:
        return source
    i = (255 - a) * destination[0]
    j = a + i // 255
    return (j,) + tuple((s * a + i * d // 255) // j for s, d in zip(source[1:], destination[1:]))


def convert(tool, *arguments):
    subprocess.run([tool, *arguments], check=True)


def make_line(tool, folder, index, text, font):
    width, pens = line_layout(text)
    atlas = font if font <= 2 else 0
    layers = []
    whole = [(0, 0, 0, 0)] * (width * HEIGHT)
    for n, (code, pen) in enumerate(pens):
        column, glyph_width, _ = GLYPHS.get(code, (0, 0, 0))
        layer = [(0, 0, 0, 0)] * (width * HEIGHT)
        for x in range(glyph_width):
            if pen + x < width and column + x < ATLAS_WIDTH:
                for y in range(HEIGHT):
                    texel = atlas_texel(atlas, column + x, y)
                    layer[y * width + pen + x] = texel
                    whole[y * width + pen + x] = over_in_whole_numbers(texel, whole[y * width + pen + x])
        path = os.path.join(folder, "line%d_glyph%d.pam" % (index, n))
        write_pam(path, width, HEIGHT, layer)
        layers.append(path)
    large_path = os.path.join(folder, "line%d_large.pam" % index)
    steps = []
    for path in layers:
        steps += [path, "-compose", "Over", "-composite"]
    convert(tool, "-size", "%dx%d" % (width, HEIGHT), "xc:none", *steps, "-depth", "8", large_path)
    whole_path = os.path.join(folder, "line%d_whole.pam" % index)
    write_pam(whole_path, width, HEIGHT, whole)
    small_width = width // 4
    small = []
    full_rows = HEIGHT // 4 * 4
    for first, rows in ((0, full_rows), (full_rows, HEIGHT - full_rows)):
        if rows == 0:
            continue
        part = os.path.join(folder, "line%d_small%d.pam" % (index, first))
        convert(tool, whole_path, "-crop", "%dx%d+0+%d" % (width, rows, first), "+repage",
                "-scale", "%dx%d!" % (small_width, (rows + 3) // 4), "-depth", "8", part)
        small += read_pam(part)[2]
    _, _, large = read_pam(large_path)
    return width, large, whole, small


def c_string(text):
    return '"' + "".join(chr(b) if 32 <= b < 127 and chr(b) not in '"\\?' else "\\%03o" % b for b in text) + '"'


def words(values):
    rows = []
    for i in range(0, len(values), 8):
        rows.append("    " + ", ".join("0x%08x" % v for v in values[i:i + 8]) + ",")
    return "\n".join(rows)


def main():
    out, tool = sys.argv[1], sys.argv[2]
    lines = ["// Made by make_text_fixture.py: the glyph pictures composited and reduced by ImageMagick.",
             "static const uint32_t kFixtureGlyphHeight = %d;" % HEIGHT,
             "static const uint32_t kFixtureAtlasWidth = %d;" % ATLAS_WIDTH,
             "static const uint32_t kFixtureAtlases[3][%d] = {" % (ATLAS_WIDTH * HEIGHT)]
    for font in range(3):
        lines.append("  {\n" + words([packed(atlas_texel(font, x, y)) for y in range(HEIGHT)
                                      for x in range(ATLAS_WIDTH)]) + "\n  },")
    lines.append("};")
    lines.append("struct FixtureGlyph { uint32_t code, column, width, advance; };")
    lines.append("static const FixtureGlyph kFixtureGlyphs[] = {")
    for code, (column, width, advance) in sorted(GLYPHS.items()):
        lines.append("    {%d, %d, %d, %d}," % (code, column, width, advance))
    lines.append("};")
    made = []
    with tempfile.TemporaryDirectory() as folder:
        for index, (text, font) in enumerate(LINES):
            width, large, whole, small = make_line(tool, folder, index, text, font)
            lines.append("static const uint32_t kLine%dLarge[] = {\n%s\n};" % (index, words([packed(t) for t in large])))
            lines.append("static const uint32_t kLine%dWhole[] = {\n%s\n};" % (index, words([packed(t) for t in whole])))
            lines.append("static const uint32_t kLine%dSmall[] = {\n%s\n};" % (index, words([packed(t) for t in small])))
            made.append((text, font, width))
    lines.append("struct FixtureLine {\n  const char* text;\n  uint32_t font, key, width;\n"
                 "  const uint32_t* large;  // ImageMagick's\n  const uint32_t* whole;  // in whole numbers\n"
                 "  const uint32_t* small;  // ImageMagick's reduction of the whole-number one\n};")
    lines.append("static const FixtureLine kFixtureLines[] = {")
    for index, (text, font, width) in enumerate(made):
        lines.append("    {%s, %d, 0x%08x, %d, kLine%dLarge, kLine%dWhole, kLine%dSmall}," %
                     (c_string(text), font, fnv1a_key(text, font), width, index, index, index))
    lines.append("};")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
