#!/usr/bin/env python3
"""Makes the program copy's fixture installers: the setup program with a ZIP payload appended, written by
Python's zipfile and by Info-ZIP's zip (adjusted with `zip -A`), and what Info-ZIP's unzip reads from each.

  make_copy_fixtures.py OUT KerbwickSetup.exe

OUT/NAME.exe is a fixture installer. OUT/manifest.txt, one record a line:
  fixture NAME TOTAL              TOTAL the sum of the payload's uncompressed sizes (zipfile's infolist)
  written NAME INDEX NAMEHEX      a file the copy must write, in directory order; its bytes as `unzip -p`
                                  reads them are in OUT/NAME.INDEX.bin
  folder NAME NAMEHEX             a folder the copy must make (and not list)
  damaged NAME NAMEHEX            the entry whose name the damaged text gives
"""
import os
import random
import subprocess
import sys
import zipfile

out, setup_program = os.path.abspath(sys.argv[1]), sys.argv[2]
os.makedirs(out, exist_ok=True)
with open(setup_program, "rb") as f:
    SETUP = f.read()
manifest = []


def noise(size, seed):
    return random.Random(seed).randbytes(size)


def words(size, seed):
    r = random.Random(seed)
    text = bytearray()
    while len(text) < size:
        text += r.choice([b"kerbwick ", b"quimbles ", b"setup\n", b"folder ", b"0123 "])
    return bytes(text[:size])


def unzip_name(name):
    # unzip takes its names as wildcards, a backslash escaping the next character.
    return "".join("[" + c + "]" if c in "[]*?" else "\\\\" if c == "\\" else c for c in name)


def finish(name, archive, entries):
    """entries: (name, data or None for a folder, what the copy does: written, folder, skipped, damaged)."""
    installer = os.path.join(out, name + ".exe")
    with open(installer, "wb") as f:
        f.write(SETUP + archive)
    with zipfile.ZipFile(installer) as z:
        infos = z.infolist()
        stored = [i.orig_filename for i in infos]
        total = sum(i.file_size for i in infos)
    expected = [e[0] for e in entries]
    assert stored == expected, (name, stored, expected)
    manifest.append(f"fixture {name} {total}")
    for index, (entry, data, does) in enumerate(entries):
        hexname = entry.encode().hex()
        if does == "written":
            # From the installer itself: 1 is unzip's warning of the setup's bytes before the archive.
            run = subprocess.run(["unzip", "-p", installer, unzip_name(entry)], capture_output=True)
            assert run.returncode in (0, 1), (name, entry, run.stderr)
            reference = run.stdout
            assert reference == data, (name, entry)
            with open(os.path.join(out, f"{name}.{index}.bin"), "wb") as f:
                f.write(reference)
            manifest.append(f"written {name} {index} {hexname}")
        elif does in ("folder", "damaged"):
            manifest.append(f"{does} {name} {hexname}")


def by_zipfile(name, entries, level=6):
    path = os.path.join(out, name + ".tmp.zip")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=level) as z:
        for entry, data, does, *method in entries:
            info = zipfile.ZipInfo(entry, (2024, 5, 1, 12, 0, 0))
            info.compress_type = method[0] if method else zipfile.ZIP_DEFLATED
            z.writestr(info, data if data is not None else b"")
    with open(path, "rb") as f:
        archive = f.read()
    os.unlink(path)
    finish(name, archive, [e[:3] for e in entries])


# A program's tree with every kind of name the copy must keep out of the folder.
by_zipfile("tree", [
    ("Kerbwick.exe", noise(40000, 1) + words(30000, 2), "written"),
    ("KerbwickSetup.exe", noise(20000, 3), "written"),
    ("setup/", None, "folder"),
    ("setup/kwsetup.py", words(50000, 4), "written"),
    ("setup/tools/deep/noise.bin", noise(7000, 5), "written", zipfile.ZIP_STORED),
    ("empty/", None, "folder"),
    ("Game Data/PC/", None, "folder"),
    ("Game Data/PC/empty.txt", b"", "written"),
    ("../escape.txt", b"escaped\n", "skipped"),
    ("C:/x.txt", b"drive\n", "skipped"),
    ("/abs.txt", b"absolute\n", "skipped"),
    ("NUL", b"device\n", "skipped"),
    ("aux.py", b"device\n", "skipped"),
    ("setup/stream.txt:hidden", b"stream\n", "skipped"),
    ("setup/../../escape.txt", b"escaped\n", "skipped"),
    ("back\\slash.txt", words(3000, 6), "written"),
    ("notes/read me \u00e9t\u00e9.txt", words(2000, 7), "written"),
])

# Only folders: nothing to write.
by_zipfile("folders", [
    ("a/", None, "folder"),
    ("a/b/", None, "folder"),
    ("c/", None, "folder"),
])

# A name longer than the reader keeps (and than any name the copy writes) after one good file.
long_name = "long/" + "n" * 695 + ".txt"
by_zipfile("long-name", [
    ("Kerbwick.exe", noise(5000, 8), "written"),
    (long_name, b"cut\n", "damaged"),
    ("after.txt", b"never reached\n", "skipped"),
])

# A small program, three files.
small = [
    ("Kerbwick.exe", noise(9000, 9), "written"),
    ("KerbwickSetup.exe", noise(6000, 10), "written"),
    ("setup/kwsetup.py", words(4000, 11), "written"),
]
by_zipfile("small", small)

# The host only in a sub-folder: no installer build.
by_zipfile("host-in-folder", [
    ("bin/Kerbwick.exe", noise(9000, 12), "written"),
    ("KerbwickSetup.exe", noise(6000, 13), "written"),
])

# Info-ZIP's zip, the payload appended and its offsets adjusted by `zip -A`.
work = os.path.join(out, "infozip")
os.makedirs(os.path.join(work, "setup"), exist_ok=True)
for entry, data, _ in small:
    with open(os.path.join(work, entry), "wb") as f:
        f.write(data)
plain = os.path.join(out, "infozip.tmp.zip")
if os.path.exists(plain):
    os.unlink(plain)
subprocess.run(["zip", "-q", "-X", "-9", plain, "Kerbwick.exe", "KerbwickSetup.exe", "setup/", "setup/kwsetup.py"],
               cwd=work, check=True)
with open(plain, "rb") as f:
    archive = f.read()
adjusted = os.path.join(out, "infozip-adjusted.tmp.exe")
with open(adjusted, "wb") as f:
    f.write(SETUP + archive)
subprocess.run(["zip", "-q", "-A", adjusted], check=True)
with open(adjusted, "rb") as f:
    archive = f.read()[len(SETUP):]
finish("infozip", archive, [small[0], small[1], ("setup/", None, "folder"), small[2]])
for path in (plain, adjusted):
    os.unlink(path)

# A flipped bit in the second file's deflated data: the first file stays, the second stops the copy.
with zipfile.ZipFile(os.path.join(out, "small.exe")) as z:
    second = z.infolist()[1]
with open(os.path.join(out, "small.exe"), "rb") as f:
    archive = bytearray(f.read()[len(SETUP):])
archive[second.header_offset - len(SETUP) + 30 + len(second.filename) + 40] ^= 0x10
finish("damaged", bytes(archive), [small[0], (small[1][0], None, "damaged"), (small[2][0], None, "skipped")])

with open(os.path.join(out, "manifest.txt"), "w") as f:
    f.write("\n".join(manifest) + "\n")
