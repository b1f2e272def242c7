#!/usr/bin/env python3
"""Makes the installer build: a copy of the setup program with the program appended as a ZIP payload.

  make_installer.py --setup KerbwickSetup.exe --host Kerbwick.exe --out Kerbwick-1.0-Setup.exe [--setup-files DIR]

The payload holds Kerbwick.exe at its top (what the setup looks for to know itself an installer build),
KerbwickSetup.exe, and the setup folder: its own entry "setup/", and the files under DIR when given.
zipfile writes the offsets from the start of the whole file, as `zip -A` leaves them; the setup's reader
finds the archive's base from the end record either way.
"""
import argparse
import os
import shutil
import sys
import tempfile
import zipfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--setup-files")
    args = parser.parse_args()
    for program in (args.setup, args.host):
        if not os.path.isfile(program):
            sys.exit(f"make_installer.py: {program} is missing: build the windows-x86 and windows-x64 presets first")

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    # Written beside the result and renamed: a broken run leaves no half installer behind.
    handle, temporary = tempfile.mkstemp(prefix=".installer-", dir=os.path.dirname(os.path.abspath(args.out)))
    try:
        with os.fdopen(handle, "wb") as out:
            with open(args.setup, "rb") as setup:
                shutil.copyfileobj(setup, out)
            with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as payload:
                payload.write(args.host, "Kerbwick.exe")
                payload.write(args.setup, "KerbwickSetup.exe")
                payload.writestr(zipfile.ZipInfo("setup/"), b"")
                if args.setup_files:
                    for folder, folders, files in os.walk(args.setup_files):
                        folders.sort()
                        for name in sorted(files):
                            path = os.path.join(folder, name)
                            relative = os.path.relpath(path, args.setup_files).replace(os.sep, "/")
                            payload.write(path, "setup/" + relative)
        os.chmod(temporary, 0o755)
        os.replace(temporary, args.out)
    except BaseException:
        os.unlink(temporary)
        raise


if __name__ == "__main__":
    main()
