#!/usr/bin/env python3
"""Writes the texture decoder's reference: small textures of every decoded format with their
pictures as independent decoders give them.

Pillow's raw unpackers decode the plain formats (it widens narrow channels by x * 255 / (2^bits - 1),
as the host does), its palette images the 8-bit palette format and its DDS reader the DXT blocks (it
widens DXT endpoints by repeating their top bits: where that differs from the host's widening a
channel may be one step away, so random blocks carry a tolerance of 1 and blocks whose endpoints
widen alike either way must match exactly). YUY2 and UYVY follow BT.601 in integers, written here.
Usage: make_texture_reference.py OUTPUT.inc
"""
import io
import random
import struct
import sys

from PIL import Image


def argb(r, g, b, a):
    return a << 24 | r << 16 | g << 8 | b


def strip_pitch(data, row, pitch, height):
    return b"".join(data[y * pitch:y * pitch + row] for y in range(height))


def clamp(v):
    return max(0, min(255, v))


def bt601(y, u, v):
    c, d, e = 298 * (y - 16), u - 128, v - 128
    return argb(clamp((c + 409 * e + 128) >> 8), clamp((c - 100 * d - 208 * e + 128) >> 8),
                clamp((c + 516 * d + 128) >> 8), 0xFF)


def dds(width, height, fourcc, blocks):
    header = struct.pack("<4sIIIIIII44s", b"DDS ", 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000, height, width,
                         len(blocks), 0, 0, b"\0" * 44)
    pixel_format = struct.pack("<II4sIIIII", 32, 4, fourcc, 0, 0, 0, 0, 0)
    caps = struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    return header + pixel_format + caps + blocks


def pillow_dds(width, height, fourcc, blocks):
    with Image.open(io.BytesIO(dds(width, height, fourcc, blocks))) as image:
        return [argb(r, g, b, a) for r, g, b, a in image.convert("RGBA").getdata()]


def content_hash(width, height, picture):
    value = 0x811C9DC5
    for y in reversed(range(height)):
        for texel in picture[y * width:(y + 1) * width]:
            value = ((value ^ (texel if texel >= 0x1000000 else 0)) * 16777619) & 0xFFFFFFFF
    return value


def hash_cases(rng):
    """Pictures whose hashes the host must match: transparent texels of any colour, a changed top
    row, the same rows in the other order, a single texel."""
    w, h = 5, 4
    base = [rng.getrandbits(32) | 0x1000000 for _ in range(w * h)]
    clear_a = [rng.getrandbits(24) for _ in range(w * h)]
    clear_b = [rng.getrandbits(24) for _ in range(w * h)]
    top = list(base)
    top[2] ^= 0x00010000
    flipped = [t for y in reversed(range(h)) for t in base[y * w:(y + 1) * w]]
    return [("opaque", w, h, base), ("transparent", w, h, clear_a), ("transparent, other colours", w, h, clear_b),
            ("top row changed", w, h, top), ("rows upside down", w, h, flipped),
            ("one texel", 1, 1, [0xFF336699]), ("one clear texel", 1, 1, [0x00336699]),
            ("half clear", w, h, [t if i % 2 else t & 0xFFFFFF for i, t in enumerate(base)])]


def alike(bits):
    top = (1 << bits) - 1
    return [x for x in range(top + 1) if x * 255 // top == (x << (8 - bits)) | (x >> (2 * bits - 8))]


def main():
    rng = random.Random(107)
    cases = []  # (format, width, height, pitch, bytes, expected, tolerance, palette, source)

    def plain(formats, mode, rawmode, bpp, convert, width=13, height=9):
        row = width * bpp
        pitch = row + 12  # rows padded, so the pitch is honoured
        data = bytes(rng.getrandbits(8) for _ in range(pitch * height))
        pixels = list(Image.frombytes(mode, (width, height), strip_pitch(data, row, pitch, height), "raw",
                                      rawmode).getdata())
        expected = [convert(p) for p in pixels]
        for fmt in formats:
            cases.append((fmt, width, height, pitch, data, expected, 0, None, "Pillow " + rawmode))

    plain((0, 19), "L", "L", 1, lambda l: argb(l, l, l, 0xFF))
    plain((1, 27), "L", "L", 1, lambda l: argb(l, l, l, l))
    plain((25, 31), "L", "L", 1, lambda a: argb(0xFF, 0xFF, 0xFF, a))
    plain((26, 32), "LA", "LA", 2, lambda p: argb(p[0], p[0], p[0], p[1]))
    plain((2, 16), "RGBA", "BGRA;15", 2, lambda p: argb(*p))
    plain((3, 28), "RGB", "BGR;15", 2, lambda p: argb(*p, 0xFF))
    # RGBA;4B reads red from the low nibble, where the Xbox keeps blue.
    plain((4, 29), "RGBA", "RGBA;4B", 2, lambda p: argb(p[2], p[1], p[0], p[3]))
    plain((5, 17), "RGB", "BGR;16", 2, lambda p: argb(*p, 0xFF))
    plain((6, 18), "RGBA", "BGRA", 4, lambda p: argb(*p))
    plain((7, 30), "RGB", "BGRX", 4, lambda p: argb(*p, 0xFF))

    # The palette format through a Pillow palette image of 256 ARGB entries.
    width, height = 16, 8
    palette = [rng.getrandbits(32) for _ in range(256)]
    indices = bytes(rng.getrandbits(8) for _ in range(width * height))
    image = Image.frombytes("P", (width, height), indices)
    image.putpalette(b"".join(bytes((e >> 16 & 255, e >> 8 & 255, e & 255, e >> 24)) for e in palette), "RGBA")
    expected = [argb(*p) for p in image.convert("RGBA").getdata()]
    cases.append((11, width, height, width, indices, expected, 0, palette, "Pillow palette"))

    # YUY2 (Y0 U Y1 V) and UYVY (U Y0 V Y1), an odd width so the last pair has one texel.
    width, height = 13, 5
    pitch = (width + 1) // 2 * 4
    for fmt, y_at, u_at, v_at in ((36, (0, 2), 1, 3), (37, (1, 3), 0, 2)):
        data = bytearray(rng.getrandbits(8) for _ in range(pitch * height))
        data[0:4] = bytes((235, 128, 235, 128))  # full scale's white in either order
        expected = []
        for y in range(height):
            for x in range(width):
                group = data[y * pitch + x // 2 * 4:][:4]
                expected.append(bt601(group[y_at[x & 1]], group[u_at], group[v_at]))
        cases.append((fmt, width, height, pitch, bytes(data), expected, 0, None, "BT.601 integers"))

    # DXT: random blocks over a size with partial blocks, then blocks of endpoints that widen alike.
    five, six = alike(5), alike(6)
    for fmt, fourcc, block_bytes in ((12, b"DXT1", 8), (14, b"DXT3", 16), (15, b"DXT5", 16)):
        for width, height, exact in ((13, 7, False), (8, 8, True), (4, 4, True)):
            blocks = bytearray()
            for _ in range(((width + 3) // 4) * ((height + 3) // 4)):
                block = bytearray(rng.getrandbits(8) for _ in range(block_bytes))
                if exact:
                    at = 0 if fmt == 12 else 8
                    colours = [rng.choice(five) << 11 | rng.choice(six) << 5 | rng.choice(five) for _ in (0, 1)]
                    if rng.random() < 0.5:  # both orders, so DXT1 meets its three-colour blocks too
                        colours.reverse()
                    block[at:at + 4] = struct.pack("<HH", *colours)
                blocks += block
            expected = pillow_dds(width, height, fourcc, bytes(blocks))
            pitch = (width + 3) // 4 * block_bytes
            cases.append((fmt, width, height, pitch, bytes(blocks), expected, 0 if exact else 1, None,
                          "Pillow DDS " + fourcc.decode()))

    out = ["// Made by make_texture_reference.py; do not edit."]
    hashes = hash_cases(rng)
    for i, (name, width, height, picture) in enumerate(hashes):
        out.append("static const uint32_t kHashPicture%d[] = {%s};" % (i, ",".join("0x%08x" % v for v in picture)))
    out.append("static const HashReference kHashReferences[] = {")
    for i, (name, width, height, picture) in enumerate(hashes):
        out.append('    {"%s", %d, %d, kHashPicture%d, 0x%08x},' % (name, width, height, i,
                                                                   content_hash(width, height, picture)))
    out.append("};")
    for i, (fmt, width, height, pitch, data, expected, tolerance, palette, source) in enumerate(cases):
        out.append("static const uint8_t kReferenceBytes%d[] = {%s};" % (i, ",".join(str(b) for b in data)))
        out.append("static const uint32_t kReferencePicture%d[] = {%s};" %
                   (i, ",".join("0x%08x" % v for v in expected)))
        if palette is not None:
            out.append("static const uint32_t kReferencePalette%d[] = {%s};" %
                       (i, ",".join("0x%08x" % v for v in palette)))
    out.append("static const TextureReference kTextureReferences[] = {")
    for i, (fmt, width, height, pitch, data, expected, tolerance, palette, source) in enumerate(cases):
        pal = ("kReferencePalette%d, %d" % (i, len(palette))) if palette is not None else "nullptr, 0"
        out.append('    {%d, %d, %d, %d, kReferenceBytes%d, sizeof(kReferenceBytes%d), kReferencePicture%d, %d, %s, "%s", 0x%08x},'
                   % (fmt, width, height, pitch, i, i, i, tolerance, pal, source,
                      content_hash(width, height, expected)))
    out.append("};")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
