#!/usr/bin/env python3
"""A wheel-like archive for the ZIP reader's benchmark: 3,000 files, about 100 MB unpacked, written by
zipfile at level 6. Most are source-like text, a few are large binaries as a library's wheel holds."""
import random
import sys
import zipfile

out = sys.argv[1]
rng = random.Random(25)
words = [w.encode() for w in "def class return import self None True False for in if else numpy array "
         "shape dtype value index range len print raise except try with as lambda yield".split()]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
    for i in range(3000):
        package = f"numpy/{['core', 'linalg', 'fft', 'random', 'ma', 'lib'][i % 6]}/"
        if i % 100 == 0:
            # A compiled extension: a third noise, the rest repeated tables.
            size = 300_000
            table = rng.randbytes(4096)
            data = rng.randbytes(size // 3) + table * ((size - size // 3) // 4096)
            archive.writestr(package + f"_ext{i}.cpython-312-x86_64-linux-gnu.so", data)
        else:
            size = rng.randrange(2_000, 60_000)
            text = bytearray()
            while len(text) < size:
                line = b"    " * rng.randrange(0, 4) + b" ".join(rng.choice(words) for _ in range(rng.randrange(3, 12)))
                text += line + b"\n"
            archive.writestr(package + f"module_{i}.py", bytes(text[:size]))
