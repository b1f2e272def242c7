#!/usr/bin/env python3
"""Draws Kerbwick's program icon and writes it as kerbwick.ico (and, with --preview, a PNG of every size).

The picture: a bold golden K on a night-blue tile, over a red and white racing kerb. Every size is drawn
from the same shapes with 4 x 4 samples a pixel, so the small sizes stay crisp without hand work.
Standard library only. Run it again after changing the shapes and commit kerbwick.ico with it.
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 128, 256)
SAMPLES = 4  # per axis

# The drawing works in a unit square, x to the right and y downwards.
TILE_RADIUS = 0.20
TILE_INSET = 0.02
KERB_TOP, KERB_BOTTOM = 0.70, 0.88
STRIPE_WIDTH = 0.125
STRIPE_SLANT = 0.55  # stripes lean like a kerb seen from the driver's seat

# The K: a stem and two arms, as polygons.
K_STEM = [(0.22, 0.12), (0.40, 0.12), (0.40, 0.64), (0.22, 0.64)]
K_UPPER_ARM = [(0.36, 0.40), (0.62, 0.12), (0.83, 0.12), (0.50, 0.47), (0.36, 0.52)]
K_LOWER_ARM = [(0.45, 0.36), (0.56, 0.30), (0.84, 0.64), (0.63, 0.64)]
K_SHAPES = (K_STEM, K_UPPER_ARM, K_LOWER_ARM)
SHADOW_OFFSET = (0.025, 0.03)


def inside_polygon(x, y, polygon):
    inside = False
    j = len(polygon) - 1
    for i in range(len(polygon)):
        xi, yi = polygon[i]
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def inside_tile(x, y):
    low, high = TILE_INSET, 1.0 - TILE_INSET
    if x < low or x > high or y < low or y > high:
        return False
    r = TILE_RADIUS
    cx = min(max(x, low + r), high - r)
    cy = min(max(y, low + r), high - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_k(x, y):
    return any(inside_polygon(x, y, shape) for shape in K_SHAPES)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def sample(x, y):
    """The colour (r, g, b) at one point of the tile, or None outside it."""
    if not inside_tile(x, y):
        return None
    # Night-blue tile, lighter at the top.
    colour = mix((0.20, 0.36, 0.66), (0.05, 0.10, 0.24), y)
    # A faint rim light along the top edge.
    if y < TILE_INSET + 0.05:
        colour = mix(colour, (0.55, 0.70, 0.95), 0.35)
    if KERB_TOP <= y <= KERB_BOTTOM:
        phase = (x + (y - KERB_TOP) * STRIPE_SLANT) / STRIPE_WIDTH
        colour = (0.86, 0.13, 0.15) if int(math.floor(phase)) % 2 == 0 else (0.96, 0.96, 0.94)
        if y > KERB_BOTTOM - 0.03:
            colour = mix(colour, (0.0, 0.0, 0.0), 0.35)  # the kerb's lower edge
    elif y > KERB_BOTTOM:
        colour = mix((0.16, 0.17, 0.20), (0.09, 0.10, 0.12), (y - KERB_BOTTOM) / (1.0 - KERB_BOTTOM))  # asphalt
    if inside_k(x - SHADOW_OFFSET[0], y - SHADOW_OFFSET[1]):
        colour = mix(colour, (0.0, 0.0, 0.0), 0.55)
    if inside_k(x, y):
        colour = mix((1.0, 0.86, 0.30), (0.98, 0.62, 0.08), y / 0.64)  # golden, warmer downwards
    return colour


def render(size):
    """Rows of (r, g, b, a) bytes, top row first."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            red = green = blue = covered = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = sample((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        red += c[0]
                        green += c[1]
                        blue += c[2]
                        covered += 1
            if covered:
                row += bytes((round(255 * red / covered), round(255 * green / covered), round(255 * blue / covered),
                              round(255 * covered / (SAMPLES * SAMPLES))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def dib(size, rows):
    """A 32-bit icon image: the header, the colour rows bottom-up in BGRA, then the 1-bit mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for px in range(size):
            r, g, b, a = row[4 * px:4 * px + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[px // 8] |= 0x80 >> (px % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    images = []
    for size in SIZES:
        rows = render(size)
        # The largest size as PNG keeps the file small; the others as plain bitmaps for every loader.
        images.append((size, png(size, rows) if size >= 256 else dib(size, rows), rows))
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    data = b""
    for size, image, _ in images:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    with open(os.path.join(here, "kerbwick.ico"), "wb") as out:
        out.write(directory + data)
    if "--preview" in sys.argv:
        folder = sys.argv[sys.argv.index("--preview") + 1]
        for size, _, rows in images:
            with open(os.path.join(folder, "kerbwick_%u.png" % size), "wb") as out:
                out.write(png(size, rows))


if __name__ == "__main__":
    main()
