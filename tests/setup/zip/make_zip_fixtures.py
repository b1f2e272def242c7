#!/usr/bin/env python3
"""Makes the ZIP reader's fixtures in the given folder with independent writers (Python's zipfile, Info-ZIP's
zip, 7-Zip) and writes manifest.txt, what independent readers say of each: zipfile's infolist and bytes, and
Info-ZIP's `unzip -Z -v`. Damaged fixtures are made from sound ones by changing one central-directory field.

manifest.txt, one record a line, numbers in decimal:
  fixture FILE OPENS           OPENS 1 when the reader must take the end record
  zipfile INDEX NAMEHEX METHOD CRC CSIZE USIZE LOCAL   LOCAL is the local header's position in the file
  unzip INDEX NAMEHEX METHOD CRC CSIZE USIZE LOCAL     METHOD -1 for one unzip names otherwise
  expect INDEX CODE           the extraction's result; "crc-or-inflater" for a damaged deflate stream
Bytes zipfile reads from entry INDEX are in FILE.INDEX.bin.
"""
import io
import os
import random
import re
import struct
import subprocess
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
manifest = []
rng = random.Random(36)


def path(name):
    return os.path.join(out, name)


def text_block(size, seed):
    r = random.Random(seed)
    words = [b"kerbwick", b"quimbles", b"setup", b"payload", b"folder", b"\n", b"0123", b"zz"]
    data = bytearray()
    while len(data) < size:
        data += r.choice(words) + b" "
    return bytes(data[:size])


def noise(size, seed):
    return random.Random(seed).randbytes(size)


SAMPLES = [
    ("Kerbwick.exe", noise(3000, 1) + text_block(9000, 2)),
    ("setup/kwsetup.py", text_block(20000, 3)),
    ("setup/tools/noise.bin", noise(5000, 4)),
    ("readme.txt", b"The Quimbles Kerbwick\n"),
]


def central_headers(data):
    """(position, fields) of each central-directory header, found from the end record."""
    end = data.rfind(b"PK\x05\x06")
    size, offset = struct.unpack_from("<II", data, end + 12)
    at = end - size
    found = []
    while data[at:at + 4] == b"PK\x01\x02":
        names, extras, comments = struct.unpack_from("<HHH", data, at + 28)
        found.append(at)
        at += 46 + names + extras + comments
    return found


def patch_central(name, source, index, field, fmt, value):
    data = bytearray(open(path(source), "rb").read())
    at = central_headers(data)[index]
    struct.pack_into(fmt, data, at + field, value)
    open(path(name), "wb").write(data)


def unzip_listing(name):
    """unzip -Z -v's view: the archive's base and, per entry, its name and fields."""
    text = subprocess.run(["unzip", "-Z", "-v", path(name)], capture_output=True).stdout.decode("latin-1")
    actual = re.search(r"Actual end-cent-dir record offset:\s+(\d+)", text)
    expected = re.search(r"Expected end-cent-dir record offset:\s+(\d+)", text)
    if not actual or not expected:
        return None
    base = int(actual.group(1)) - int(expected.group(1))
    entries = []
    for block in re.split(r"\nCentral directory entry #\d+:\n-+\n", text)[1:]:
        # The name is the last line before the fields (unzip may put a remark above it).
        head = [line for line in block.split("  offset of local header")[0].split("\n") if line.strip()]
        entry_name = head[-1][2:]
        field = lambda label: re.search(re.escape(label) + r":\s+(\S+)", block).group(1)
        method_text = re.search(r"compression method:\s+(.+)", block).group(1).strip()
        method = {"none (stored)": 0, "bzipped": 12}.get(method_text, 8 if method_text.startswith("deflated") else -1)
        entries.append((entry_name.encode("latin-1"), method, int(field("32-bit CRC value (hex)"), 16),
                        int(field("compressed size")), int(field("uncompressed size")),
                        base + int(field("offset of local header from start of archive"))))
    return entries


def record(name, opens, expect=None, with_unzip=True):
    """Writes the references of one fixture; expect maps an entry's index to its extraction's result."""
    manifest.append(f"fixture {name} {int(opens)}")
    archive = zipfile.ZipFile(path(name))
    for index, info in enumerate(archive.infolist()):
        raw = info.orig_filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
        manifest.append(f"zipfile {index} {raw.hex()} {info.compress_type} {info.CRC} {info.compress_size} "
                        f"{info.file_size} {info.header_offset}")
        code = (expect or {}).get(index, 0)
        manifest.append(f"expect {index} {code}")
        if code == 0:
            open(path(f"{name}.{index}.bin"), "wb").write(archive.read(info))
    if with_unzip:
        for index, entry in enumerate(unzip_listing(name) or []):
            entry_name, method, crc, csize, usize, local = entry
            manifest.append(f"unzip {index} {entry_name.hex()} {method} {crc} {csize} {usize} {local}")


def write_zipfile(name, files, method=zipfile.ZIP_DEFLATED, level=None, comment=b""):
    with zipfile.ZipFile(path(name), "w", method, compresslevel=level) as archive:
        for entry_name, data in files:
            archive.writestr(entry_name, data)
        archive.comment = comment


# Stored, deflated at three levels, by zipfile.
write_zipfile("stored.zip", SAMPLES, zipfile.ZIP_STORED)
record("stored.zip", True)
for level in (1, 6, 9):
    write_zipfile(f"deflated{level}.zip", SAMPLES, zipfile.ZIP_DEFLATED, level)
    record(f"deflated{level}.zip", True)

# Empty files (stored and deflated) and an archive with no entry at all.
with zipfile.ZipFile(path("empty_files.zip"), "w") as archive:
    archive.writestr(zipfile.ZipInfo("empty-stored.txt"), b"", zipfile.ZIP_STORED)
    archive.writestr(zipfile.ZipInfo("empty-deflated.txt"), b"", zipfile.ZIP_DEFLATED)
record("empty_files.zip", True)
write_zipfile("no_entries.zip", [])
record("no_entries.zip", True, with_unzip=False)

# Info-ZIP's zip over a tree with folders (directory entries), an empty folder among them.
tree = path("tree")
os.makedirs(os.path.join(tree, "setup", "tools"), exist_ok=True)
os.makedirs(os.path.join(tree, "empty"), exist_ok=True)
for entry_name, data in SAMPLES:
    open(os.path.join(tree, entry_name), "wb").write(data)
subprocess.run(["zip", "-q", "-r", "-9", path("infozip.zip"), "."], cwd=tree, check=True)
record("infozip.zip", True)

# 7-Zip's own deflate.
subprocess.run(["7z", "a", "-tzip", "-mx=7", "-bd", "-bso0", "-bsp0", path("sevenzip.zip"), "."], cwd=tree,
               check=True)
record("sevenzip.zip", True)

# Data descriptors: zipfile writing to a pipe cannot go back to fill in the local headers.
script = ("import sys, zipfile\n"
          "z = zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED)\n"
          "z.writestr('streamed/one.txt', b'streamed ' * 500)\n"
          "z.writestr('streamed/two.bin', bytes(range(256)) * 20)\n"
          "z.close()\n")
piped = subprocess.run([sys.executable, "-c", script], stdout=subprocess.PIPE, check=True).stdout
open(path("descriptors.zip"), "wb").write(piped)
assert zipfile.ZipFile(path("descriptors.zip")).infolist()[0].flag_bits & 0x08
record("descriptors.zip", True)

# The longest comment opens; an end record one byte further back than the search reaches does not.
write_zipfile("comment.zip", SAMPLES[:2], comment=bytes(rng.randrange(65, 91) for _ in range(65535)))
record("comment.zip", True)
sound = open(path("deflated6.zip"), "rb").read()
open(path("far_end.zip"), "wb").write(sound + b"\0" * 65536)  # the record starts 65558 bytes from the end
record("far_end.zip", False, with_unzip=False)
open(path("near_end.zip"), "wb").write(sound + b"\0" * 65535)  # 65557 bytes from the end
record("near_end.zip", True, with_unzip=False)

# After an executable: plain concatenation (offsets from the ZIP's start) and zip -A (from the file's).
stub = b"MZ" + noise(4998, 5)
open(path("after_exe.exe"), "wb").write(stub + open(path("infozip.zip"), "rb").read())
record("after_exe.exe", True)
open(path("adjusted.exe"), "wb").write(stub + open(path("infozip.zip"), "rb").read())
subprocess.run(["zip", "-q", "-A", path("adjusted.exe")], check=True)
record("adjusted.exe", True)

# Names stored with backslashes (zipfile keeps them as given on this system).
write_zipfile("backslashes.zip", [("setup\\tools\\run.py", b"print(1)\n"), ("a\\b\\", b"")])
record("backslashes.zip", True)

# Another method: bzip2.
write_zipfile("bzip2.zip", SAMPLES[:2], zipfile.ZIP_BZIP2)
record("bzip2.zip", True, {0: -24, 1: -24})

# zip -fz writes ZIP64 records; its end record holds 0xFFFFFFFF for the directory's offset.
subprocess.run(["zip", "-q", "-fz", path("zip64.zip"), "readme.txt"], cwd=tree, check=True)
end = open(path("zip64.zip"), "rb").read()
assert struct.unpack_from("<I", end, end.rfind(b"PK\x05\x06") + 16)[0] == 0xFFFFFFFF
record("zip64.zip", False, with_unzip=False)

# One bit flipped in the middle of a deflated entry's data.
data = bytearray(open(path("deflated6.zip"), "rb").read())
info = zipfile.ZipFile(path("deflated6.zip")).infolist()[1]
names, extras = struct.unpack_from("<HH", data, info.header_offset + 26)
data[info.header_offset + 30 + names + extras + info.compress_size // 2] ^= 0x10
open(path("flipped.zip"), "wb").write(data)
record("flipped.zip", True, {1: "crc-or-inflater"}, with_unzip=False)

# Central-directory fields changed one at a time (offsets of the central header: compressed size 20,
# uncompressed size 24, local header offset 42).
patch_central("stored_sizes.zip", "stored.zip", 3, 20, "<I", len(SAMPLES[3][1]) - 1)
record("stored_sizes.zip", True, {3: -22}, with_unzip=False)
patch_central("local_outside.zip", "stored.zip", 2, 42, "<I", len(open(path("stored.zip"), "rb").read()) + 10)
record("local_outside.zip", True, {2: -20}, with_unzip=False)
patch_central("local_wrong.zip", "stored.zip", 2, 42, "<I", 1)
record("local_wrong.zip", True, {2: -20}, with_unzip=False)
patch_central("past_end.zip", "deflated6.zip", 3, 20, "<I", len(sound))
record("past_end.zip", True, {3: -21}, with_unzip=False)
patch_central("short_inflate.zip", "deflated6.zip", 1, 24, "<I", len(SAMPLES[1][1]) + 1)
record("short_inflate.zip", True, {1: -23}, with_unzip=False)
patch_central("long_inflate.zip", "deflated6.zip", 1, 24, "<I", len(SAMPLES[1][1]) - 1)
record("long_inflate.zip", True, {1: -23}, with_unzip=False)
patch_central("huge_stored.zip", "stored.zip", 3, 24, "<I", 0xFFFFFFFF)
record("huge_stored.zip", True, {3: -4}, with_unzip=False)  # the tests give no block of 4 GiB
patch_central("huge_compressed.zip", "stored.zip", 3, 20, "<I", 0xFFFFFFFF)
record("huge_compressed.zip", True, {3: -21}, with_unzip=False)

# A name longer than the reader keeps, with an extra field and a comment: the next entry is still found.
with zipfile.ZipFile(path("long_names.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
    long_entry = zipfile.ZipInfo("setup/" + "n" * 694)
    long_entry.extra = struct.pack("<HH", 0xCAFE, 8) + b"extra..."
    long_entry.comment = b"a comment on the long name"
    archive.writestr(long_entry, b"long name")
    archive.writestr("after-long.txt", b"found after the long name")
record("long_names.zip", True)

open(path("manifest.txt"), "w").write("\n".join(manifest) + "\n")
