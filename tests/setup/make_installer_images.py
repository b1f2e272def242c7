#!/usr/bin/env python3
"""Writes files that a setup might find as its own, made by Python's zipfile, and whether each is an
installer build: OUT/cases.txt holds "FILE 1|0" a line.

  make_installer_images.py OUT
"""
import os
import random
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
cases = []


def archive(names):
    path = os.path.join(out, "archive.tmp")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name in names:
            z.writestr(zipfile.ZipInfo(name), b"" if name.endswith("/") else random.Random(name).randbytes(300))
    with open(path, "rb") as f:
        data = f.read()
    os.unlink(path)
    return data


def case(name, prefix_size, names, installer):
    data = random.Random(name).randbytes(prefix_size) + (archive(names) if names is not None else b"")
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    cases.append(f"{name} {int(installer)}")
    return len(data)


host_only = archive(["Kerbwick.exe"])
# The size rule: more than 4096 bytes, whatever the archive.
case("exactly-4096", 4096 - len(host_only), ["Kerbwick.exe"], False)
case("just-over-4096", 4097 - len(host_only), ["Kerbwick.exe"], True)
case("no-archive", 20000, None, False)
case("host-last", 20000, ["KerbwickSetup.exe", "setup/", "setup/kwsetup.py", "Kerbwick.exe"], True)
case("host-in-folder", 20000, ["bin/Kerbwick.exe", "KerbwickSetup.exe"], False)
case("other-case", 20000, ["kerbwick.exe", "KERBWICK.EXE"], False)
case("host-as-folder", 20000, ["Kerbwick.exe/"], False)
case("backslash-first", 20000, ["\\Kerbwick.exe"], False)
case("longer-name", 20000, ["Kerbwick.exe.bak", "xKerbwick.exe"], False)
case("empty-archive", 20000, [], False)

with open(os.path.join(out, "cases.txt"), "w") as f:
    f.write("\n".join(cases) + "\n")
