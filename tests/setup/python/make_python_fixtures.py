#!/usr/bin/env python3
"""Makes what the Python environment's tests serve: an embeddable-Python-like archive whose python.exe
is the given stand-in program, three wheels named as the real ones, and for each library its index
metadata shaped as the index writes it (each entry's keys in alphabetical order), the matching file
between others. Also the variants: a metadata whose matching file is fetched over http, ._pth texts.

make_python_fixtures.py ROOT [STAND_IN_PYTHON_EXE]
  ROOT/ftp/python/3.12.10/python-3.12.10-embed-amd64.zip (only with the stand-in)
  ROOT/pypi/NAME/VERSION/json, ROOT/packages/WHEEL
  ROOT/variants/...: damaged copies and other metadata, for the tests to put in place
"""
import hashlib
import json
import os
import sys
import zipfile

LIBRARIES = [("numpy", "2.1.3"), ("pillow", "11.3.0"), ("scipy", "1.14.1")]
PTH = b"python312.zip\r\n.\r\n\r\n# Uncomment to run site.main() automatically\r\n#import site\r\n"
FIXED_TIME = (2024, 4, 9, 12, 0, 0)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def make_zip(path, files):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in files:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)


def wheel_name(name, version, tag="cp312-cp312-win_amd64"):
    return "%s-%s-%s.whl" % (name, version, tag)


def wheel_files(name, version):
    package = "PIL" if name == "pillow" else name
    info = "%s-%s.dist-info" % (name, version)
    return [
        (package + "/__init__.py", ("# stands in for %s %s\n" % (name, version)).encode()),
        (package + "/core/_data.bin", bytes(range(256)) * 64),
        (info + "/METADATA", ("Name: %s\nVersion: %s\n" % (name, version)).encode()),
        (info + "/RECORD", b""),
    ]


def file_entry(filename, url, data):
    return {
        "comment_text": "",
        "digests": {
            "blake2b_256": hashlib.blake2b(data, digest_size=32).hexdigest(),
            "md5": hashlib.md5(data).hexdigest(),
            "sha256": hashlib.sha256(data).hexdigest(),
        },
        "downloads": -1,
        "filename": filename,
        "has_sig": False,
        "md5_digest": hashlib.md5(data).hexdigest(),
        "packagetype": "bdist_wheel",
        "python_version": "cp312",
        "requires_python": ">=3.9",
        "size": len(data),
        "upload_time": "2024-11-02T17:00:00",
        "upload_time_iso_8601": "2024-11-02T17:00:00.000000Z",
        "url": url,
        "yanked": False,
        "yanked_reason": None,
    }


def metadata(name, version, wheel_data, scheme="https", folder="/packages/"):
    """The matching file between others: a short name that ends in the tag, a cp311 wheel, then it,
    then a source archive."""
    base = "%s://localhost%s" % (scheme, folder)
    short = "a-cp312-cp312-win_amd64.whl"[1:]  # 26 characters: too short to be a wheel's
    others_before = [
        file_entry(short, "https://localhost/packages/" + short, b"short"),
        file_entry(wheel_name(name, version, "cp311-cp311-win_amd64"),
                   "https://localhost/packages/" + wheel_name(name, version, "cp311-cp311-win_amd64"), b"cp311"),
    ]
    match = file_entry(wheel_name(name, version), base + wheel_name(name, version), wheel_data)
    after = [file_entry("%s-%s.tar.gz" % (name, version),
                        "https://localhost/packages/%s-%s.tar.gz" % (name, version), b"sdist")]
    document = {
        "info": {"name": name, "version": version, "summary": "stands in for " + name},
        "last_serial": 1,
        "urls": others_before + [match] + after,
        "vulnerabilities": [],
    }
    return json.dumps(document, indent=None, sort_keys=True).encode()


def main():
    root = sys.argv[1]
    stand_in = sys.argv[2] if len(sys.argv) > 2 else None
    variants = os.path.join(root, "variants")
    for name, version in LIBRARIES:
        whl = os.path.join(root, "packages", wheel_name(name, version))
        make_zip(whl, wheel_files(name, version))
        data = open(whl, "rb").read()
        write(os.path.join(root, "pypi", name, version, "json"), metadata(name, version, data))
        write(os.path.join(variants, name + "-http.json"), metadata(name, version, data, "http"))
        write(os.path.join(variants, name + "-slow.json"), metadata(name, version, data, folder="/slow/packages/"))
        write(os.path.join(variants, name + "-nomatch.json"),
              metadata(name, version, data).replace(b"cp312-cp312-win_amd64", b"cp313-cp313-win_amd64"))
        write(os.path.join(variants, name + "-damaged.whl"), data[:-1] + bytes([data[-1] ^ 1]))
        write(os.path.join(variants, name + ".sha256"), hashlib.sha256(data).hexdigest().encode())
    if stand_in:
        program = open(stand_in, "rb").read()
        archive = os.path.join(root, "ftp", "python", "3.12.10", "python-3.12.10-embed-amd64.zip")
        files = [("python.exe", program), ("python312._pth", PTH), ("python312.zip", b"PK\x05\x06" + bytes(18)),
                 ("python312.dll", b"stands in for the runtime")]
        make_zip(archive, files)
        data = open(archive, "rb").read()
        write(os.path.join(variants, "python-damaged.zip"), data[:-1] + bytes([data[-1] ^ 1]))
        make_zip(os.path.join(variants, "python-nopth.zip"), files[:1] + files[2:])
    # Names an unpacking must leave out (parents, drives, roots, devices) beside ones it writes, and
    # a name too long to be written as it is stored.
    make_zip(os.path.join(variants, "names.zip"),
             [("ok.txt", b"ok"), ("../evil.txt", b"evil"), ("C:/evil.txt", b"evil"), ("/root.txt", b"evil"),
              ("sub/CON.txt", b"evil"), ("sub/nul", b"evil"), ("sub/lpt1.py", b"evil"), ("sub/ok2.txt", b"ok2"),
              ("sub/a..b/evil.txt", b"evil"), ("sub/x:stream.txt", b"evil"), ("empty/", b"")])
    make_zip(os.path.join(variants, "long-name.zip"), [("ok.txt", b"ok"), ("d/" + "n" * 700, b"long")])
    # ._pth variants: name, text as stored.
    for name, text in [("crlf", PTH), ("lf", PTH.replace(b"\r\n", b"\n")), ("no-end", b"python312.zip\r\n."),
                       ("amended", PTH + b"Lib\\site-packages\r\n")]:
        write(os.path.join(variants, "pth", name), text)


main()
