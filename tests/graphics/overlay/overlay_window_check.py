#!/usr/bin/env python3
"""The overlay probe's fixture and its reference picture, with Python's standard library alone.

  overlay_window_check.py make FOLDER
      writes FOLDER/pc: a four-colour picture (its lower-right quadrant half transparent) as the
      Controls page's first picture, a host font of three atlases with overlapping, half-transparent
      glyphs and its font.txt, and scene.txt, which places them.
  overlay_window_check.py check FOLDER PICTURE KIND [WIDTH HEIGHT]
      reads the same files back (the TGA files as the format says, not as the host reads them),
      draws the 640 x 480 frame the overlay's placement and the rasterizer's sampling give (each
      pixel sampled at its corner, bilinearly between texel centres) and compares PICTURE with it: KIND "dump" is
      a --dump frame (BGRA rows of 2560 bytes), "capture" an RGB capture of the window, WIDTH x
      HEIGHT, a whole multiple of 640 x 480. Every pixel must be within two steps of the reference.
"""
import os
import struct
import sys

FRAME_WIDTH, FRAME_HEIGHT = 640, 480
TOLERANCE = 2

PICTURE_WIDTH, PICTURE_HEIGHT = 64, 48
QUADRANTS = [[(255, 220, 30, 30), (255, 30, 200, 40)],  # (a, r, g, b): top-left red, top-right green
             [(255, 40, 60, 230), (128, 255, 255, 255)]]  # bottom-left blue, bottom-right white at half
FONT_HEIGHT = 42  # not a multiple of 4: the last block of the reduction holds two rows
FONT_NAMES = ["font_w", "font_y", "font_d"]
TEXT_CHARACTERS = "KwikAB?"
SPACE_ADVANCE = 12


def glyph_table():
    """code -> (atlas column, width, advance); each advance 5 below the width, so glyphs overlap."""
    glyphs, column = {}, 0
    for i, c in enumerate(TEXT_CHARACTERS):
        width = 18 + 3 * (i % 4)
        glyphs[ord(c)] = (column, width, width - 5)
        column += width
    glyphs[ord(" ")] = (column, 0, SPACE_ADVANCE)
    return glyphs, column


def atlas_texel(font, x, y):
    """(a, r, g, b): opaque, half-transparent and empty runs of columns, colours varying by place."""
    alphas = [255, 150, 0, 90, 255, 200]
    a = alphas[(x // 3 + y // 7 + font) % len(alphas)]
    v = ((font + 1) * 7919 + x * 131 + y * 977) * 2654435761 & 0xFFFFFFFF
    return (a, 40 + (v >> 24) % 216, 40 + (v >> 16 & 0xFF) % 216, 40 + (v >> 8 & 0xFF) % 216)


def write_tga(path, rows, top_down):
    """rows[0] is the picture's top row; texels (a, r, g, b)."""
    height, width = len(rows), len(rows[0])
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8 | (0x20 if top_down else 0))
    stored = rows if top_down else list(reversed(rows))
    body = b"".join(bytes((b, g, r, a)) for row in stored for (a, r, g, b) in row)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + body)


def read_tga(path):
    """The picture's rows, top row first, as (a, r, g, b); only uncompressed 32-bit files."""
    with open(path, "rb") as f:
        data = f.read()
    id_length, colour_map, kind = data[0], data[1], data[2]
    width, height, bits, descriptor = struct.unpack_from("<HHBB", data, 12)
    assert kind == 2 and bits == 32 and colour_map == 0, path
    start = 18 + id_length
    texels = [data[start + 4 * i:start + 4 * i + 4] for i in range(width * height)]
    rows = [[(t[3], t[2], t[1], t[0]) for t in texels[y * width:(y + 1) * width]] for y in range(height)]
    return rows if descriptor & 0x20 else list(reversed(rows))


def make(folder):
    controls = os.path.join(folder, "pc", "prompts", "controls")
    half_w, half_h = PICTURE_WIDTH // 2, PICTURE_HEIGHT // 2
    picture = [[QUADRANTS[y // half_h][x // half_w] for x in range(PICTURE_WIDTH)] for y in range(PICTURE_HEIGHT)]
    write_tga(os.path.join(controls, "xb_a.tga"), picture, top_down=False)
    glyphs, atlas_width = glyph_table()
    for font, name in enumerate(FONT_NAMES):
        rows = [[atlas_texel(font, x, y) for x in range(atlas_width)] for y in range(FONT_HEIGHT)]
        # One atlas stored top-down: the rows a glyph is copied from must not depend on it.
        write_tga(os.path.join(controls, name + "_hi.tga"), rows, top_down=font == 1)
    lines = ["height %d" % FONT_HEIGHT] + ["%d %d %d %d" % (c, *g) for c, g in sorted(glyphs.items())]
    with open(os.path.join(controls, "font.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")

    # Centres in half units, chosen so that each quad's corner falls on a whole pixel.
    texts = [(0, 100, 300, "Kwik AB"), (1, 330, 301, "kiwi\x7fBA")]
    scene = ["clear ff304a60", "picture 0 %d %d" % (2 * 40, 2 * 70)]
    for font, left, top, text in texts:
        width, height = small_size(text, glyphs)
        scene.append("text %d %d %d %s" % (font, 2 * left + width, 2 * top + height, text))
    with open(os.path.join(folder, "pc", "scene.txt"), "w", encoding="latin-1") as f:
        f.write("\n".join(scene) + "\n")


def read_font(controls):
    """Glyph height and table from font.txt, by the rules of the font's own format."""
    with open(os.path.join(controls, "font.txt"), "rb") as f:
        text = f.read()
    lines = text.split(b"\n")[:-1]  # a last line without a line feed is not used

    def numbers(line):
        out, current = [], None
        for byte in line:
            if 48 <= byte <= 57:
                current = (current or 0) * 10 + byte - 48
            elif current is not None:
                out.append(current)
                current = None
        return out + ([current] if current is not None else [])

    height = numbers(lines[0])[0]
    glyphs = {}
    for line in lines[1:]:
        n = numbers(line)
        if len(n) >= 4 and 32 <= n[0] <= 127:
            glyphs[n[0]] = tuple(n[1:4])
    return height, glyphs


def shown_codes(text):
    return [c if 32 <= c <= 126 else ord("?") for c in text.encode("latin-1")]


def line_width(text, glyphs):
    codes = shown_codes(text)
    width = sum(glyphs.get(c, (0, 0, 0))[2] for c in codes)
    if codes:
        _, w, a = glyphs.get(codes[-1], (0, 0, 0))
        width += max(0, w - a)
    return max(4, (width + 3) // 4 * 4)


def small_size(text, glyphs):
    return line_width(text, glyphs) // 4, (FONT_HEIGHT + 3) // 4


def draw_line(text, atlas, height, glyphs):
    """The large line picture (rows top first): each glyph laid over the line in turn."""
    width = line_width(text, glyphs)
    large = [[(0, 0, 0, 0)] * width for _ in range(height)]
    pen = 0
    for c in shown_codes(text):
        column, glyph_width, advance = glyphs.get(c, (0, 0, 0))
        for i in range(glyph_width):
            x = pen + i
            if x >= width:
                continue
            for y in range(height):
                s = atlas[y][column + i]
                a = s[0]
                if a == 0:
                    continue
                d = large[y][x]
                if a == 255 or d[0] == 0:
                    large[y][x] = s
                    continue
                rest = (255 - a) * d[0]
                total = a + rest // 255
                large[y][x] = (total,) + tuple((s[k] * a + rest * d[k] // 255) // total for k in (1, 2, 3))
        pen += advance
    return large


def reduce_line(large):
    """4 x 4 blocks, alpha-weighted, counted from the picture's first stored row, its bottom one
    (pictures are stored bottom row first): the short block of the last rows is the top one."""
    large = list(reversed(large))
    height, width = len(large), len(large[0])
    small = []
    for by in range(0, height, 4):
        row = []
        for bx in range(0, width, 4):
            block = [large[y][x] for y in range(by, min(by + 4, height)) for x in range(bx, bx + 4)]
            alpha = sum(t[0] for t in block)
            if alpha == 0:
                row.append((0, 0, 0, 0))
                continue
            row.append((alpha // len(block),) + tuple(sum(t[0] * t[k] for t in block) // alpha for k in (1, 2, 3)))
        small.append(row)
    return list(reversed(small))


def sample(picture, u, v):
    """Bilinear between the four neighbours after taking 0.5 off, clamped at the edges; u and v in
    texels from the picture's top-left corner. Each channel, alpha too, on its own in 0..1."""
    height, width = len(picture), len(picture[0])
    u, v = u - 0.5, v - 0.5
    x0, y0 = int(u // 1), int(v // 1)
    fu, fv = u - x0, v - y0
    out = [0.0] * 4
    for dy, wy in ((0, 1 - fv), (1, fv)):
        for dx, wx in ((0, 1 - fu), (1, fu)):
            t = picture[min(max(y0 + dy, 0), height - 1)][min(max(x0 + dx, 0), width - 1)]
            for k in range(4):
                out[k] += wx * wy * t[k] / 255.0
    return out


def blend(frame, picture, left, top):
    """A quad of the picture's own size at (left, top): the pixels whose corners lie inside (the
    left and top edges in), each sampled at its corner, laid over the frame by its alpha."""
    assert left == int(left) and top == int(top), (left, top)
    left, top = int(left), int(top)
    for y in range(top, top + len(picture)):
        for x in range(left, left + len(picture[0])):
            a, r, g, b = sample(picture, x - left, y - top)
            d = frame[y][x]
            frame[y][x] = tuple(d[k] + (s * 255.0 - d[k]) * a for k, s in enumerate((r, g, b)))


def reference(folder):
    pc = os.path.join(folder, "pc")
    controls = os.path.join(pc, "prompts", "controls")
    height, glyphs = read_font(controls)
    atlases = [read_tga(os.path.join(controls, n + "_hi.tga")) for n in FONT_NAMES]
    frame = None
    with open(os.path.join(pc, "scene.txt"), encoding="latin-1") as f:
        for line in f.read().split("\n"):
            words = line.split(" ")
            if words[0] == "clear":
                colour = int(words[1], 16)
                frame = [[(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF)] * FRAME_WIDTH
                         for _ in range(FRAME_HEIGHT)]
            elif words[0] == "picture":
                picture = read_tga(os.path.join(controls, "xb_a.tga"))
                x, y = int(words[2]) / 2, int(words[3]) / 2
                blend(frame, picture, x, y - len(picture) / 2)  # left edge at x, centred on y
            elif words[0] == "text":
                font, x, y = int(words[1]), int(words[2]) / 2, int(words[3]) / 2
                text = line.split(" ", 4)[4]
                small = reduce_line(draw_line(text, atlases[font if font <= 2 else 0], height, glyphs))
                blend(frame, small, x - len(small[0]) / 2, y - len(small) / 2)
    return frame


def check(folder, path, kind, width=FRAME_WIDTH, height=FRAME_HEIGHT):
    want = reference(folder)
    with open(path, "rb") as f:
        data = f.read()
    if kind == "dump":
        if len(data) != FRAME_WIDTH * 4 * FRAME_HEIGHT:
            sys.exit("%s holds %d bytes, not one 640 x 480 frame" % (path, len(data)))
        scale = 1

        def got(x, y):
            o = (y * FRAME_WIDTH + x) * 4
            return (data[o + 2], data[o + 1], data[o])
    else:
        scale = width // FRAME_WIDTH
        if scale < 1 or width != scale * FRAME_WIDTH or height != scale * FRAME_HEIGHT or len(data) != width * height * 3:
            sys.exit("the capture is %dx%d (%d bytes), not a whole multiple of 640 x 480" % (width, height, len(data)))

        def got(x, y):
            o = (y * width + x) * 3
            return tuple(data[o:o + 3])
    wrong = []
    for y in range(FRAME_HEIGHT * scale):
        for x in range(FRAME_WIDTH * scale):
            g = got(x, y)
            w = want[y // scale][x // scale]
            if any(abs(g[k] - w[k]) > TOLERANCE for k in range(3)):
                wrong.append((x, y, g, tuple(round(v) for v in w)))
    if wrong:
        for x, y, g, w in wrong[:12]:
            print("%s: pixel %d,%d is %s, the reference %s" % (kind, x, y, g, w))
        sys.exit("%s: %d pixels differ from the reference by more than %d steps" % (kind, len(wrong), TOLERANCE))
    print("%s matches the reference (%dx%d)" % (kind, FRAME_WIDTH * scale, FRAME_HEIGHT * scale))


def main():
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        check(sys.argv[2], sys.argv[3], sys.argv[4], *[int(v) for v in sys.argv[5:7]])


if __name__ == "__main__":
    main()
