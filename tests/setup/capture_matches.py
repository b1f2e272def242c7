# capture_matches.py GOT WANT WIDTH HEIGHT X0 Y0 X1 Y1: compares a window capture with the native
# rendering (raw RGB), the rectangle x0..x1, y0..y1 left out. A channel may differ by 16, and 150
# pixels more than that: a label drawn at 19 reuses the glyphs the cache made for it at 19.02 while it
# pulsed (one size key), and a scale lowered by steps of 0.1 is not the renderer's to the last bit.
# Prints "ok", or what differs.
import sys

got = open(sys.argv[1], "rb").read()
want = open(sys.argv[2], "rb").read()
width, height = int(sys.argv[3]), int(sys.argv[4])
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
if len(got) != len(want) or len(want) != width * height * 3:
    print("size %d bytes, expected %d" % (len(got), len(want)))
    sys.exit()
differ = 0
first = None
for y in range(height):
    row = y * width * 3
    if got[row:row + width * 3] == want[row:row + width * 3]:
        continue
    for xx in range(width):
        if x0 <= xx < x1 and y0 <= y < y1:
            continue
        at = row + xx * 3
        if max(abs(got[at + k] - want[at + k]) for k in range(3)) > 16:
            differ += 1
            first = first or (xx, y, tuple(got[at:at + 3]), tuple(want[at:at + 3]))
print("ok" if differ <= 150 else "%d pixels differ, the first %s" % (differ, first))
