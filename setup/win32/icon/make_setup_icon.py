#!/usr/bin/env python3
"""Draws the setup program's icon and writes it as kerbwick_setup.ico (16, 32 and 48 pixels).

The picture: a golden arrow pointing down into an open red and white tray, on a night-blue tile:
the program that puts the game in place. Each size is drawn from the same shapes with 4 x 4 samples
a pixel. Standard library only; run it again after changing the shapes and commit the icon with it.
"""
import os
import struct

SIZES = (16, 32, 48)
SAMPLES = 4

TILE_RADIUS = 0.18
BLUE = (22, 38, 86)
GOLD = (246, 190, 40)
RED = (200, 30, 36)
WHITE = (245, 245, 245)

# Unit square, x to the right, y downwards.
ARROW = [(0.40, 0.10), (0.60, 0.10), (0.60, 0.40), (0.76, 0.40), (0.50, 0.66), (0.24, 0.40), (0.40, 0.40)]
TRAY = [(0.12, 0.56), (0.24, 0.56), (0.24, 0.76), (0.76, 0.76), (0.76, 0.56), (0.88, 0.56), (0.88, 0.90),
        (0.12, 0.90)]


def inside_polygon(x, y, polygon):
    inside = False
    j = len(polygon) - 1
    for i, (xi, yi) in enumerate(polygon):
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def inside_tile(x, y):
    r = TILE_RADIUS
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """The colour at a point and whether anything is there."""
    if inside_polygon(x, y, ARROW):
        return GOLD
    if inside_polygon(x, y, TRAY):
        # Kerb stripes along the tray, leaning.
        return RED if int((x + 0.5 * y) / 0.125) % 2 == 0 else WHITE
    if inside_tile(x, y):
        return BLUE
    return None


def draw(size):
    """Rows of (b, g, r, a), bottom row first, as an icon's DIB keeps them."""
    rows = []
    for py in range(size - 1, -1, -1):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        covered += 1
                        for k in range(3):
                            total[k] += c[k]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                r, g, b = (round(t / covered) for t in total)
                row.append((b, g, r, round(255 * covered / (SAMPLES * SAMPLES))))
        rows.append(row)
    return rows


def icon_image(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(p) for row in draw(size) for p in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # the alpha channel says it all
    return header + pixels + mask


def main():
    images = [icon_image(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kerbwick_setup.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
