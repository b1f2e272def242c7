#!/usr/bin/env python3
"""Turns a linked image of the test title (a PE file from the i686 linker, based at 0x10000) into an
Xbox executable (XBE): image header, certificate, section headers, TLS directory and the kernel thunk
table, with the entry point and the thunk table's address scrambled with the format's published keys.

Each PE section's bytes are split at long runs of zeroes, so that the XBE carries only what is not
zero; the zeroes between and after the pieces are the loader's zero fill. The runs are long enough
that the pieces stay few: the headers must leave the host room for its own Windows header.
"""
import argparse
import re
import struct
import sys

XBE_BASE = 0x10000
RETAIL_KEYS = {"entry": 0xA8FC57AB, "thunk": 0x5B6D40B6}
DEBUG_KEYS = {"entry": 0x94859D4B, "thunk": 0xEFB1F152}
DEFAULT_TITLE_ID = 0x4B570021
DEFAULT_TITLE_NAME = "The Quimbles Kerbwick"

IMAGE_HEADER_SIZE = 0x178
CERTIFICATE_SIZE = 0x1D0
SECTION_HEADER_SIZE = 56
TLS_DIRECTORY_SIZE = 24
RAW_ALIGNMENT = 0x1000
ZERO_RUN_SPLIT = 0x10000
HEADER_PAGE = 0x1000
HEADER_PAGE_FILL = 0xA5

SECTION_WRITABLE = 1
SECTION_PRELOAD = 2
SECTION_EXECUTABLE = 4

PE_CODE = 0x20
PE_EXECUTE = 0x20000000
PE_WRITE = 0x80000000


class ToolError(Exception):
    pass


def read_pe(data):
    """The image base, entry point, sections (name, address, bytes, characteristics) and symbols."""
    if data[:2] != b"MZ":
        raise ToolError("not a PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ToolError("not a PE file")
    _, count, _, symbol_table, symbol_count, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    if magic != 0x10B:
        raise ToolError("not a 32-bit PE image")
    entry_rva, = struct.unpack_from("<I", data, optional + 16)
    image_base, = struct.unpack_from("<I", data, optional + 28)
    sections = []
    table = optional + optional_size
    for i in range(count):
        name, virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, table + 40 * i)
        characteristics, = struct.unpack_from("<I", data, table + 40 * i + 36)
        stored = min(raw_size, virtual_size)
        content = bytearray(data[raw_offset:raw_offset + stored]) if raw_offset else bytearray()
        content.extend(b"\0" * (virtual_size - len(content)))
        sections.append({"name": name.rstrip(b"\0").decode("ascii"), "address": image_base + rva,
                         "bytes": content, "characteristics": characteristics})
    symbols = {}
    strings = symbol_table + 18 * symbol_count
    i = 0
    while symbol_table and i < symbol_count:
        raw_name, value, section, _, _, aux = struct.unpack_from("<8sIhHBB", data, symbol_table + 18 * i)
        if raw_name[:4] == b"\0\0\0\0":
            offset = strings + struct.unpack_from("<I", raw_name, 4)[0]
            name = data[offset:data.index(b"\0", offset)]
        else:
            name = raw_name.rstrip(b"\0")
        if 1 <= section <= len(sections):
            symbols[name.decode("ascii", "replace")] = sections[section - 1]["address"] + value
        i += 1 + aux
    return image_base, image_base + entry_rva, sections, symbols


def resolve(text, symbols):
    """A number or a symbol of the image, with an optional +offset."""
    name, plus, offset = text.partition("+")
    value = symbols.get(name)
    if value is None:
        try:
            value = int(name, 0)
        except ValueError:
            raise ToolError("unknown symbol %s" % name)
    return value + (int(offset, 0) if plus else 0)


def patch(sections, address, content):
    for section in sections:
        start = section["address"]
        if start <= address and address + len(content) <= start + len(section["bytes"]):
            section["bytes"][address - start:address - start + len(content)] = content
            return
    raise ToolError("no section holds %08x..%08x" % (address, address + len(content)))


def split_at_zeroes(section):
    """The section's non-zero extents [(address, bytes)], apart where ZERO_RUN_SPLIT zeroes lie between;
    the last extent reaches the section's end, whose zeroes become its zero fill."""
    content = bytes(section["bytes"])
    extents = []
    for run in re.finditer(rb"[^\x00]+", content):
        if extents and run.start() - extents[-1][1] < ZERO_RUN_SPLIT:
            extents[-1][1] = run.end()
        else:
            extents.append([run.start(), run.end()])
    if not extents:
        extents.append([0, 0])
    pieces = []
    for index, (start, end) in enumerate(extents):
        virtual_end = len(content) if index == len(extents) - 1 else end
        pieces.append({"name": section["name"], "address": section["address"] + start,
                       "raw": content[start:end], "virtual_size": virtual_end - start,
                       "characteristics": section["characteristics"]})
    return pieces


def build_xbe(image_base, entry, sections, thunk_table, options):
    if image_base != XBE_BASE:
        raise ToolError("the image must be linked at %08x, not %08x" % (XBE_BASE, image_base))
    pieces = []
    for section in sections:
        pieces.extend(split_at_zeroes(section))
    pieces.sort(key=lambda piece: piece["address"])
    image_end = max(piece["address"] + piece["virtual_size"] for piece in pieces)
    image_size = image_end - XBE_BASE
    # A section inside the header page, after the headers: placed once their size is known.
    header_page = None
    if options.header_page_section is not None:
        header_page = {"name": "hdrpage", "address": None, "raw": b"", "virtual_size": 0, "characteristics": 0}
        pieces.insert(0, header_page)

    # Header layout: image header, certificate, section headers, then the strings and small records.
    certificate = IMAGE_HEADER_SIZE
    section_headers = certificate + CERTIFICATE_SIZE
    tail = bytearray()
    tail_start = section_headers + SECTION_HEADER_SIZE * len(pieces)

    def add_tail(content, alignment=4):
        while (tail_start + len(tail)) % alignment:
            tail.append(0)
        offset = tail_start + len(tail)
        tail.extend(content)
        return XBE_BASE + offset

    name_addresses = [add_tail(piece["name"].encode("ascii") + b"\0", 1) for piece in pieces]
    page_counts = add_tail(b"\0\0" * (len(pieces) + 1))
    tls_index = add_tail(b"\0" * 4)
    tls_directory = add_tail(struct.pack("<6I", 0, 0, tls_index, 0, 0, 0))
    debug_path = add_tail(b"D:\\kerbwick-title.exe\0", 1)
    debug_name = debug_path + 3
    debug_unicode = add_tail("kerbwick-title.exe\0".encode("utf-16-le"), 2)
    header_size = tail_start + len(tail)
    if options.header_size:
        if options.header_size < header_size:
            raise ToolError("the headers need %#x bytes" % header_size)
        header_size = options.header_size
    if header_page is not None:
        start = options.header_page_section
        if start == "end":
            start = (header_size + 63) // 64 * 64
        start = int(start, 0) if isinstance(start, str) else start
        if start < header_size or start >= HEADER_PAGE:
            raise ToolError("a header-page section at %#x does not fit after %#x bytes of headers" % (start, header_size))
        header_page["address"] = XBE_BASE + start
        header_page["virtual_size"] = HEADER_PAGE - start
        header_page["raw"] = bytes([HEADER_PAGE_FILL]) * (HEADER_PAGE - start)

    keys = DEBUG_KEYS if options.debug_keys else RETAIL_KEYS
    header = bytearray(header_size)
    header[0:4] = b"XBEH"
    struct.pack_into("<6I", header, 0x104, XBE_BASE, header_size, image_size, IMAGE_HEADER_SIZE, 0,
                     XBE_BASE + certificate)
    struct.pack_into("<5I", header, 0x11C, len(pieces), XBE_BASE + section_headers, 0, entry ^ keys["entry"],
                     tls_directory)
    struct.pack_into("<6I", header, 0x130, 0x10000, 0x100000, 0x1000, XBE_BASE, image_size, 0)
    struct.pack_into("<4I", header, 0x148, 0, debug_path, debug_name, debug_unicode)
    struct.pack_into("<I", header, 0x158, thunk_table ^ keys["thunk"])

    title = options.title_name.encode("utf-16-le")[:80]
    struct.pack_into("<3I", header, certificate, CERTIFICATE_SIZE, 0, options.title_id)
    header[certificate + 12:certificate + 12 + len(title)] = title
    struct.pack_into("<3I", header, certificate + 0x9C, 0x80000007, 7, 0xFFFFFFFF)

    raw = bytearray()
    raw_start = (header_size + RAW_ALIGNMENT - 1) // RAW_ALIGNMENT * RAW_ALIGNMENT
    for index, piece in enumerate(pieces):
        while len(raw) % RAW_ALIGNMENT:
            raw.append(0)
        raw_offset = raw_start + len(raw) if piece["raw"] else 0
        raw.extend(piece["raw"])
        flags = SECTION_PRELOAD
        if piece["characteristics"] & PE_WRITE:
            flags |= SECTION_WRITABLE
        if piece["characteristics"] & (PE_EXECUTE | PE_CODE):
            flags |= SECTION_EXECUTABLE
        struct.pack_into("<10I", header, section_headers + SECTION_HEADER_SIZE * index, flags, piece["address"],
                         piece["virtual_size"], raw_offset, len(piece["raw"]), name_addresses[index], 0,
                         page_counts + 2 * index, page_counts + 2 * index + 2, 0)
    header[tail_start:tail_start + len(tail)] = tail
    return bytes(header) + b"\0" * (raw_start - header_size) + bytes(raw)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("image", help="the linked PE image")
    parser.add_argument("-o", "--output", required=True)
    parser.add_argument("--title-id", type=lambda text: int(text, 16), default=DEFAULT_TITLE_ID,
                        help="the certificate's title identifier, hexadecimal (default %08X)" % DEFAULT_TITLE_ID)
    parser.add_argument("--title-name", default=DEFAULT_TITLE_NAME)
    parser.add_argument("--debug-keys", action="store_true", help="scramble with the debug keys instead of the retail ones")
    parser.add_argument("--thunk-symbol", default="_KernelThunkTable", help="the kernel thunk table's symbol")
    parser.add_argument("--header-size", type=lambda text: int(text, 0), default=0,
                        help="pad the headers to this size")
    parser.add_argument("--header-page-section", nargs="?", const="end", default=None, metavar="OFFSET",
                        help="add a section of 0x%02X bytes from OFFSET (default: the headers' end, rounded up to "
                             "64) to the end of the header page" % HEADER_PAGE_FILL)
    parser.add_argument("--set32", action="append", default=[], metavar="WHERE=VALUE",
                        help="store a 32-bit value at a symbol or address of the image")
    parser.add_argument("--poke", action="append", default=[], metavar="WHERE=HEX",
                        help="store bytes at a symbol or address of the image")
    options = parser.parse_args(argv)
    try:
        with open(options.image, "rb") as file:
            image_base, entry, sections, symbols = read_pe(file.read())
        if options.thunk_symbol not in symbols:
            raise ToolError("the image has no %s" % options.thunk_symbol)
        for item in options.set32:
            where, _, value = item.partition("=")
            patch(sections, resolve(where, symbols), struct.pack("<I", int(value, 0) & 0xFFFFFFFF))
        for item in options.poke:
            where, _, content = item.partition("=")
            patch(sections, resolve(where, symbols), bytes.fromhex(content))
        xbe = build_xbe(image_base, entry, sections, symbols[options.thunk_symbol], options)
    except (ToolError, OSError, ValueError) as error:
        print("make_xbe: %s" % error, file=sys.stderr)
        return 1
    with open(options.output, "wb") as file:
        file.write(xbe)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
