#!/usr/bin/env python3
"""Checks the game's image as Kerbwick.exe left it after its patches (the dumps that game_patch_tests
writes of the test title's images) against what each patch must write: instructions decoded by
objdump, targets and texts found in Kerbwick.exe itself through nm and objdump. A site whose image
was made with a wrong byte must equal the image's own bytes; every other site must be patched just
as in the faithful image."""
import argparse
import os
import re
import struct
import subprocess
import sys

IMAGE_BASE = 0x10000


def float_bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


# ---- The sites and what each patch writes there, kept apart from the host's own tables ----

CALL_INSERTS = [  # site, length of the displaced instruction, stub
    (0x8a509, 6, "GreyBarStub"),
    (0x8a390, 6, "SavePageStub"),
    (0x827d0, 7, "RoundEndStub"),
]
CALL_REDIRECTS = [  # site, what the call reaches now
    (0x7d4ef, "SaveQuestionStub"),
    (0x7626e, "RoundHighScoresStub"),
    (0x3b9d6, "HeadToHeadWinnerStub"),
    (0x76376, "HighScoreLineStub"),
    (0x794cb, "OptionsHighScoresStub"),
    (0x7951a, "HighScoreLineStub"),
    (0x7a9cd, "TruckSoundStub"),
    (0x79b7a, "TruckSoundStub"),
    (0x79269, "TruckSoundStub"),
    (0x7937a, "TruckSoundStub"),
    (0x870a7, "OnCheatsCleared"),
    (0x870f0, "OnCheatsCleared"),
    (0x4d1b1, "FreeDrivePauseAllowed"),
    (0x2607b, "PassengerInStub"),
    (0x3e22b, "TripDoneStub"),
    (0x1f5af, "DriverPoseHook"),
    (0x9c729, "TownCarHook"),
]
JUMP_HOOKS = [(0x344a0, "TrafficSpeedHook"), (0x48e20, "PlayerCarCheck"), (0x960b2, "GameTimerHook"),
              (0x137bd0, "GameDebugPrint")]
OVERWRITE = "This will overwrite your current game save data."
CONTINUE = "Would you like to continue?"
SAVING = "Your save data is being saved, please wait."
LOADING = "Your save data is loading, please wait."
TEXT_POINTERS = [  # operand, where its instruction starts, the host's text
    (0x7673c, 0x7673b, OVERWRITE), (0x76737, 0x76736, CONTINUE),
    (0x8b7ec, 0x8b7eb, SAVING), (0x8b80b, 0x8b80a, SAVING), (0x8b830, 0x8b82c, SAVING),
    (0x8b7f3, 0x8b7f2, SAVING), (0x8b812, 0x8b811, SAVING), (0x8b837, 0x8b836, SAVING),
    (0x8b8f7, 0x8b8f6, ""), (0x8b8fe, 0x8b8fd, ""), (0x8b91a, 0x8b919, ""),
    (0x8baa7, 0x8baa6, LOADING), (0x8bac2, 0x8bac1, LOADING), (0x8bad5, 0x8bad4, LOADING),
    (0x8bb7c, 0x8bb7b, ""), (0x8bb8e, 0x8bb8d, ""),
]
NIGHT_FAR_PLANE = 0x45e17
DRAW_PUSHES = [(0x61ba3, 200.0), (0x61cb0, 60.0), (0x1e2a3, 400.0), (0x1e083, 250.0), (0x6ec51, 500.0),
               (0x6ebcf, 400.0)]
FAR_PLANE, FAR_PLANE_LOAD = 0x1bdc00, 0x62108
GAME_FOLDER_TEXT = 0x1c148c
STRETCH, STRETCH_END = 0x14c72, 0x14d3c
CAMERA_VTABLES = [0x1c2534, 0x1c456c, 0x1c51e4]

# Every site by name, with the bytes it spans.
SITES = {}
for site, length, _ in CALL_INSERTS:
    SITES["insert %05x" % site] = [(site, length)]
for site, _ in CALL_REDIRECTS:
    SITES["call %05x" % site] = [(site, 5)]
for site, _ in JUMP_HOOKS:
    SITES["jump %05x" % site] = [(site, 11 if site == 0x344a0 else 5)]
for operand, start, _ in TEXT_POINTERS:
    SITES["text pointer %05x" % operand] = [(start, operand + 4 - start)]
SITES["night far plane"] = [(NIGHT_FAR_PLANE, 5)]
for site, _ in DRAW_PUSHES:
    SITES["draw %05x" % site] = [(site, 5)]
SITES["far plane"] = [(FAR_PLANE, 4), (FAR_PLANE_LOAD, 5)]
SITES["game folder text"] = [(GAME_FOLDER_TEXT, 15)]
SITES["high score stretch"] = [(STRETCH, STRETCH_END - STRETCH)]
for kind, vtable in enumerate(CAMERA_VTABLES):
    SITES["camera %d" % kind] = [(vtable + 4, 4), (vtable + 0x54, 4)]

DRAW_SITES = {"draw %05x" % site for site, _ in DRAW_PUSHES} | {"far plane"}
# The dumps, their images, and the sites each image leaves whole.
DUMPS = [
    ("perturbed", "kerbwick-title-patches-perturbed.xbe",
     {"text pointer 76737", "text pointer 8b80b", "game folder text", "insert 8a509", "call 7d4ef", "call 79b7a",
      "night far plane", "call 3e22b", "insert 827d0", "draw 1e083", "far plane", "call 9c729", "jump 344a0",
      "camera 1"}),
    ("17-stores", "kerbwick-title-patches-17-stores.xbe", {"high score stretch"}),
    ("19-stores", "kerbwick-title-patches-19-stores.xbe", {"high score stretch"}),
    ("register-store", "kerbwick-title-patches-register-store.xbe", {"high score stretch"}),
    ("draw-distance-1", "kerbwick-title.xbe", DRAW_SITES),
]
DRAW_DISTANCE = 1.5  # the start value of draw_distance, which the faithful run keeps


class Failures:
    def __init__(self):
        self.lines = []

    def check(self, ok, what):
        if not ok:
            self.lines.append(what)


def read_xbe(path):
    """The image an XBE maps at 0x10000: its headers and each section's bytes, zeroes elsewhere."""
    data = open(path, "rb").read()
    header_size, image_size = struct.unpack_from("<II", data, 0x108)
    count, table = struct.unpack_from("<II", data, 0x11C)
    image = bytearray(image_size)
    image[:header_size] = data[:header_size]
    for i in range(count):
        _, address, _, raw_offset, raw_size = struct.unpack_from("<5I", data, table - IMAGE_BASE + 56 * i)
        start = address - IMAGE_BASE
        image[start:start + raw_size] = data[raw_offset:raw_offset + raw_size]
    return image


class Tools:
    def __init__(self, objdump, nm, host):
        self.objdump, self.host = objdump, host
        self.symbols = {}
        for line in subprocess.run([nm, host], capture_output=True, text=True, check=True).stdout.splitlines():
            parts = line.split()
            if len(parts) == 3:
                name = re.sub(r"@\d+$", "", parts[2]).lstrip("_")
                self.symbols.setdefault(name, int(parts[0], 16))

    def decode(self, dump, start, stop):
        """The instructions objdump finds from start up to stop: (address, text with single blanks)."""
        output = subprocess.run(
            [self.objdump, "-D", "-b", "binary", "-m", "i386", "--insn-width=16", "--adjust-vma=%#x" % IMAGE_BASE,
             "--start-address=%#x" % start, "--stop-address=%#x" % stop, dump],
            capture_output=True, text=True, check=True).stdout
        found = []
        for line in output.splitlines():
            match = re.match(r"^\s*([0-9a-f]+):\t[0-9a-f ]+\t(.*)$", line)
            if match:
                found.append((int(match.group(1), 16), " ".join(match.group(2).split())))
        return found

    def host_text(self, address):
        """The NUL-terminated text at address in Kerbwick.exe's own image."""
        output = subprocess.run([self.objdump, "-s", "--start-address=%#x" % address,
                                 "--stop-address=%#x" % (address + 96), self.host],
                                capture_output=True, text=True, check=True).stdout
        content = bytearray()
        for line in output.splitlines():
            match = re.match(r"^ ([0-9a-f]{6,8}) ((?:[0-9a-f]{2,8} ){1,4})", line + " ")
            if match:
                content += bytes.fromhex(match.group(2).replace(" ", ""))
        return bytes(content).split(b"\0")[0].decode("latin-1") if b"\0" in content else None


def word(image, address):
    return struct.unpack_from("<I", image, address - IMAGE_BASE)[0]


def check_faithful(tools, path, image, failures):
    def expect(address, texts, what):
        decoded = [text for _, text in tools.decode(path, address, address + 16)][:len(texts)]
        failures.check(decoded == texts, "%s at %08x: %s, expected %s" % (what, address, decoded, texts))

    def target(name):
        return "%#x" % tools.symbols[name]

    for site, length, stub in CALL_INSERTS:
        expect(site, ["call " + target(stub)] + ["nop"] * (length - 5), "call insert")
    for site, stub in CALL_REDIRECTS:
        expect(site, ["call " + target(stub)], "call redirect")
    for site, hook in JUMP_HOOKS:
        expect(site, ["jmp " + target(hook)], "jump hook")
    expect(NIGHT_FAR_PLANE, ["push $%#x" % float_bits(20000.0)], "night far plane")
    for site, value in DRAW_PUSHES:
        expect(site, ["push $%#x" % float_bits(value * DRAW_DISTANCE)], "draw distance")
    failures.check(word(image, FAR_PLANE) == float_bits(300.0 * DRAW_DISTANCE), "the race cameras' far plane")

    pointers = {}
    for operand, start, text in TEXT_POINTERS:
        decoded = tools.decode(path, start, operand + 4)
        pointer = word(image, operand)
        forms = {"mov $%#x,%%eax" % pointer, "mov $%#x,%%ecx" % pointer, "push $%#x" % pointer,
                 "movl $%#x,-0x78(%%esp)" % pointer}
        failures.check(len(decoded) == 1 and decoded[0][1] in forms, "text pointer at %08x: %s" % (operand, decoded))
        found = tools.host_text(pointer)
        failures.check(found == text, "text pointer at %08x: %r, expected %r" % (operand, found, text))
        pointers.setdefault(text, set()).add(pointer)
    failures.check(all(len(shared) == 1 for shared in pointers.values()), "rows of one text share one string")
    failures.check(bytes(image[GAME_FOLDER_TEXT - IMAGE_BASE:GAME_FOLDER_TEXT - IMAGE_BASE + 15]) ==
                   b"Game Folder\0\0\0\0", "the game folder's text")

    # The 18 stores of made-up entries now store 0; the register stores store BX, BL and EBX.
    decoded = tools.decode(path, STRETCH, STRETCH_END)
    stores = [text for _, text in decoded if re.match(r"movl \$0x[0-9a-f]+,-?0x[0-9a-f]+\(%esi\)$", text)]
    failures.check(len(stores) == 18 and all(text.startswith("movl $0x0,") for text in stores),
                   "high-score stores: %s" % stores)
    registers = {address: text for address, text in decoded if address in (0x14cda, 0x14ce3, 0x14ce6)}
    failures.check(registers == {0x14cda: "mov %bx,(%edx)", 0x14ce3: "mov %bl,0x2(%edx)",
                                 0x14ce6: "mov %ebx,0xb8(%esi)"}, "high-score register stores: %s" % registers)

    for kind, vtable in enumerate(CAMERA_VTABLES):
        failures.check(word(image, vtable + 4) == tools.symbols["CameraSlot1Thunk%d" % kind] and
                       word(image, vtable + 0x54) == tools.symbols["CameraSlot21Thunk%d" % kind],
                       "camera %d's slots" % kind)


def span(image, extents):
    return [bytes(image[start - IMAGE_BASE:start - IMAGE_BASE + length]) for start, length in extents]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", required=True, help="the Windows build's bin folder")
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--nm", required=True)
    options = parser.parse_args(argv)
    dumps = os.path.join(options.bin, "patch_dumps")
    tools = Tools(options.objdump, options.nm, os.path.join(options.bin, "Kerbwick.exe"))
    failures = Failures()

    faithful_path = os.path.join(dumps, "faithful.bin")
    faithful = open(faithful_path, "rb").read()
    original = read_xbe(os.path.join(options.bin, "title", "kerbwick-title.xbe"))
    check_faithful(tools, faithful_path, faithful, failures)
    for name, extents in SITES.items():
        failures.check(span(faithful, extents) != span(original, extents), "faithful: %s is not patched" % name)

    for dump, xbe, whole in DUMPS:
        image = open(os.path.join(dumps, dump + ".bin"), "rb").read()
        own = read_xbe(os.path.join(options.bin, "title", xbe))
        for name, extents in SITES.items():
            if name in whole:
                failures.check(span(image, extents) == span(own, extents), "%s: %s is not left whole" % (dump, name))
            else:
                failures.check(span(image, extents) == span(faithful, extents),
                               "%s: %s is not patched as in the faithful image" % (dump, name))

    for line in failures.lines:
        print(line)
    print("%d sites in %d images, %d failures" % (len(SITES), len(DUMPS) + 1, len(failures.lines)))
    return 1 if failures.lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
