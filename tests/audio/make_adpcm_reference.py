#!/usr/bin/env python3
"""Writes the Xbox ADPCM decoder's expected samples, as two independent decoders give them, into a C++
header: random mono and stereo blocks (every step index, samples driven into both limits), decoded by
Python's audioop (IMA ADPCM with the high half of a byte first, so the halves are swapped, and its state
taken from each block's header) and by sox (the blocks wrapped as an IMA ADPCM WAV, format tag 0x11, 65
samples per block of which the first 64 are kept)."""
import argparse
import random
import struct
import subprocess
import sys
import tempfile
import warnings
from pathlib import Path

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop


def make_block(rng, channels, index, sample, kind):
    header = b""
    codes = []
    for c in range(channels):
        header += struct.pack("<hBB", sample if c == 0 else rng.randint(-32768, 32767), (index + 37 * c) % 89, 0)
        if kind == "up":        # large positive steps: the sample runs into 32767
            codes.append([rng.choice([6, 7]) for _ in range(64)])
        elif kind == "down":    # large negative steps: into -32768
            codes.append([rng.choice([14, 15]) for _ in range(64)])
        elif kind == "quiet":   # small codes: the index runs down to 0
            codes.append([rng.choice([0, 8]) for _ in range(64)])
        else:
            codes.append([rng.randint(0, 15) for _ in range(64)])
    body = b""
    for group in range(8):
        for c in range(channels):
            for i in range(4):
                k = group * 8 + 2 * i
                body += bytes([codes[c][k] | codes[c][k + 1] << 4])
    return header + body, codes


def audioop_samples(block, codes, channels, header_index_limit=88):
    rows = []
    for c in range(channels):
        first, index, _ = struct.unpack_from("<hBB", block, 4 * c)
        index = min(index, header_index_limit)
        swapped = bytes((codes[c][2 * k] << 4) | codes[c][2 * k + 1] for k in range(32))
        out, _ = audioop.adpcm2lin(swapped, 2, (first, index))
        decoded = struct.unpack("<64h", out)
        rows.append([first] + list(decoded[:63]))
    return rows


def sox_samples(blocks, channels, sox):
    block_align = 36 * channels
    data = b"".join(blocks)
    rate = 22050
    fmt = struct.pack("<HHIIHHHH", 0x11, channels, rate, rate * block_align // 65, block_align, 4, 2, 65)
    fact = struct.pack("<I", 65 * len(blocks))
    riff = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", 4) + fact
    riff += b"data" + struct.pack("<I", len(data)) + data
    wav = b"RIFF" + struct.pack("<I", len(riff)) + riff
    with tempfile.TemporaryDirectory() as folder:
        source = Path(folder) / "blocks.wav"
        target = Path(folder) / "blocks.raw"
        source.write_bytes(wav)
        subprocess.run([sox, "-V1", str(source), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", str(target)],
                       check=True)
        raw = target.read_bytes()
    samples = struct.unpack("<%dh" % (len(raw) // 2), raw)
    result = []
    for b in range(len(blocks)):
        frames = samples[b * 65 * channels:(b + 1) * 65 * channels]
        result.append([[frames[f * channels + c] for f in range(64)] for c in range(channels)])
    return result


def emit_rows(name, cases):
    lines = ["inline const AdpcmReferenceBlock %s[] = {" % name]
    for block, channels, rows_a, rows_s in cases:
        def table(rows):
            padded = rows + [[0] * 64] * (2 - len(rows))
            return "{" + ", ".join("{" + ", ".join(str(v) for v in r) + "}" for r in padded) + "}"
        lines.append("    {%d, {%s}, %s, %s}," % (channels, ", ".join("0x%02x" % b for b in block), table(rows_a),
                                                  table(rows_s)))
    lines.append("};")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--sox", default="sox")
    args = parser.parse_args()
    rng = random.Random(0x5EED)
    kinds = ["random", "random", "up", "down", "quiet"]
    out = ["// Written by make_adpcm_reference.py at build time: do not edit.", "#pragma once", "#include <stdint.h>",
           "struct AdpcmReferenceBlock {", "  uint32_t channels;", "  uint8_t bytes[72];",
           "  int16_t audioop[2][64];", "  int16_t sox[2][64];", "};"]
    for channels, name in ((1, "kMonoBlocks"), (2, "kStereoBlocks")):
        blocks, cases = [], []
        for index in range(89):
            kind = kinds[index % len(kinds)]
            sample = rng.choice([-32768, 32767, 0, rng.randint(-32768, 32767)])
            block, codes = make_block(rng, channels, index, sample, kind)
            blocks.append(block)
            cases.append((block, codes))
        sox_rows = sox_samples(blocks, channels, args.sox)
        emitted = [(b, channels, audioop_samples(b, codes, channels), s) for (b, codes), s in zip(cases, sox_rows)]
        out.append(emit_rows(name, emitted))
    # Header step indexes past the table's end: decoded as 88 (audioop only; sox refuses them).
    over = []
    for index in (89, 120, 255):
        block, codes = make_block(rng, 1, 0, rng.randint(-32768, 32767), "random")
        block = block[:2] + bytes([index]) + block[3:]
        rows = audioop_samples(block, codes, 1)
        over.append((block, 1, rows, rows))
    out.append(emit_rows("kIndexPastTableBlocks", over))
    Path(args.output).write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    sys.exit(main())
