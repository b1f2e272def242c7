#!/usr/bin/env python3
"""Makes the picture loader's fixtures with the standard library: a PC data folder holding every
picture the loader names, each at a size of its own (half stored top-down, half bottom-up), a font
with known advances, sharper and substitute pictures named by hashes worked out here, single TGA
files for the reader's refusals, and HD folders of .kwt names and .kwp packs. ImageMagick's
identify checks that every picture written is a TGA of the size meant (the refused kinds too), and
its decoding of one picture stored both ways is the reader's reference. Writes the folder and a C++
include that lists, table by table in the loader's documented order, the file each entry comes from.

usage: make_picture_fixtures.py <folder> <include> <convert> <identify>"""
import os
import shutil
import struct
import subprocess
import sys

LAYOUTS = ["xbox", "ps", "key", "sw"]
BUTTONS = ["a", "b", "x", "y"]
STYLES = ["normal", "glow", "small"]
MENU_TITLES = ["ttl_paused", "ttl_driver", "ttl_mainmenu", "ttl_missions", "ttl_startloc", "ttl_gamelength",
               "ttl_savegame", "ttl_loadgame", "ttl_p2driver", "ttl_p1driver", "ttl_gamemodes", "ttl_settings",
               "ttl_extras", "ttl_viewmovies"]
PAUSE = ["pause_sign", "radar_frame", "pttl_controls", "pttl_video", "pttl_speaker", "vid_title", "spk_title"]
CONTROLS = ("xb_a xb_b xb_x xb_y xb_lb xb_rb xb_lt xb_rt xb_l3 xb_ls xb_rs_up xb_rs_down xb_dpad xb_menu xb_view "
            "ps_cross ps_circle ps_square ps_triangle ps_l1 ps_r1 ps_l2 ps_r2 ps_l3 ps_ls ps_rs_up ps_rs_down "
            "ps_dpad ps_options ps_share key_a key_d key_w key_s key_q key_e key_r key_esc key_space key_left "
            "key_right or title_modern title_classic title_switch title_keyboard arrow_left arrow_right xb_dpad_up "
            "ps_dpad_up key_f12 lbl_screenshot key_v xb_rs ps_rs key_mouse sw_a sw_b sw_x sw_y sw_l sw_r sw_zl "
            "sw_zr sw_l3 sw_ls sw_rs sw_rs_up sw_rs_down sw_dpad sw_dpad_up sw_plus sw_minus").split()
QUESTIONS = ["quit_title", "quit_q1", "quit_q2", "quit_main", "quit_win", "quit_no", "quit_main_sel",
             "quit_win_sel", "quit_no_sel", "rst_title", "rst_q2", "rst_yes", "rst_yes_sel"]
DIFFICULTY = ["diff_sign", "diff_easy", "diff_medium", "diff_hard", "diff_easy_sel", "diff_medium_sel",
              "diff_hard_sel", "diff_t75", "diff_t50", "diff_t40", "diff_accept", "diff_hpbox", "diff_title",
              "diff_icon_e", "diff_icon_m", "diff_icon_h"]
LOCATIONS = (["loc_title"] + ["loc_%d" % i for i in range(8)] + ["loc_%d_sel" % i for i in range(8)] +
             ["loc_d%d" % i for i in range(8)] + ["loc_info%d" % i for i in range(4)] +
             ["loc_q0", "loc_q1", "loc_over", "loc_new", "loc_over_sel", "loc_new_sel"])
PAGE_TITLES = ["prof_title", "ach_title", "icons_title", "support_title", "cheats_title", "changelog_title",
               "welcome_title", "big_sign", "startup_title", "perf_title", "setup_title", "postsetup_title",
               "hdtextures_title"]

FONT_HEIGHT = 12
FONT_WIDTH = 96
# code: (column, width, advance)
FONT_GLYPHS = {ord("A"): (0, 7, 6), ord("B"): (7, 6, 7), ord(" "): (13, 0, 4), ord("k"): (13, 5, 3)}
FONT_LAST = (ord("z"), 20, 5, 5)  # on the last line, which has no line feed


def texel(seed, x, y):
    """A8R8G8B8 with every alpha from 1 to 255, so that nothing is fully transparent by chance."""
    v = (seed * 2654435761 + x * 40503 + y * 977) & 0xFFFFFFFF
    return (1 + (v >> 24) % 255) << 24 | (v & 0xFFFFFF)


def tga(width, height, rows_bottom_up, top_down=False, image_type=2, bits=32, id_length=0, cut=0):
    """rows_bottom_up[r][x]: stored as the picture shows it, bottom row first in memory."""
    descriptor = 8 | (0x20 if top_down else 0)
    header = struct.pack("<BBBHHBHHHHBB", id_length, 0, image_type, 0, 0, 0, 0, 0, width, height, bits, descriptor)
    rows = list(reversed(rows_bottom_up)) if top_down else rows_bottom_up
    if image_type == 10:
        # Run-length form: a raw packet of one texel each.
        body = b"".join(b"\0" + struct.pack("<I", t) for row in rows for t in row)
    else:
        body = b"".join(struct.pack("<%dI" % width, *row) for row in rows)
    data = header + bytes((i * 37) & 0xFF for i in range(id_length)) + body
    return data[:len(data) - cut] if cut else data


def picture(seed, width, height):
    return [[texel(seed, x, y) for x in range(width)] for y in range(height)]


def content_hash(rows_bottom_up):
    """FNV-1a over the texels, from the last stored row to the first, transparent texels as 0."""
    h = 0x811C9DC5
    for row in reversed(rows_bottom_up):
        for t in row:
            h = ((h ^ (0 if t < 0x1000000 else t)) * 16777619) & 0xFFFFFFFF
    return h


class Writer:
    def __init__(self, root):
        self.root = root
        self.count = 0
        self.written = []  # (path, width, height)

    def put(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def named(self, relative):
        """The next picture at its own size; returns (relative, width, height, first, last texel)."""
        k = self.count
        self.count += 1
        width, height = 2 + k % 16, 1 + k // 16
        rows = picture(k + 1, width, height)
        self.written.append((self.put(relative, tga(width, height, rows, top_down=k % 2 == 1)), width, height))
        return (relative, width, height, rows[0][0], rows[-1][-1])


def pc_folder(w):
    tables = {}
    tables["prompts"] = [w.named("prompts/%s_%s_%s%s.tga" % (l, b, s, hi))
                         for l in LAYOUTS for b in BUTTONS for s in STYLES for hi in ("", "_hi")]
    tables["textBack"] = [w.named("prompts/text_back.tga"), w.named("prompts/text_back_hi.tga")]
    tables["menuTitles"] = [w.named("prompts/controls/%s%s.tga" % (n, hi))
                            for n in MENU_TITLES + ["snd_title"] for hi in ("", "_hi")]
    tables["pause"] = ([w.named("prompts/controls/%s.tga" % n) for n in PAUSE] +
                       [w.named("prompts/controls/%s_hi.tga" % n) for n in PAUSE])
    tables["deleteKey"] = [w.named("prompts/key_del_%s%s.tga" % (s, hi)) for s in STYLES for hi in ("", "_hi")]
    tables["corner"] = [w.named("prompts/controls/shopper_bar.tga"), w.named("prompts/controls/credit.tga"),
                        w.named("prompts/controls/credit_hi.tga")]
    tables["controls"] = [w.named("prompts/controls/%s%s.tga" % (n, hi)) for n in CONTROLS for hi in ("", "_hi")]
    tables["questions"] = [w.named("prompts/controls/%s%s.tga" % (n, hi)) for n in QUESTIONS for hi in ("", "_hi")]
    tables["difficulty"] = [w.named("prompts/controls/%s.tga" % n) for n in DIFFICULTY]
    tables["locations"] = [w.named("prompts/controls/%s.tga" % n) for n in LOCATIONS]
    tables["pageTitles"] = [w.named("prompts/controls/%s%s.tga" % (n, hi)) for n in PAGE_TITLES for hi in ("", "_hi")]

    # The font: three atlases FONT_HEIGHT rows high, and font.txt with its last line lacking a line feed.
    for i, name in enumerate(["font_w", "font_y", "font_d"]):
        rows = picture(1000 + i, FONT_WIDTH, FONT_HEIGHT)
        w.written.append((w.put("prompts/controls/%s_hi.tga" % name, tga(FONT_WIDTH, FONT_HEIGHT, rows)),
                          FONT_WIDTH, FONT_HEIGHT))
    lines = ["height %d" % FONT_HEIGHT] + ["%d %d %d %d" % (c, *g) for c, g in sorted(FONT_GLYPHS.items())]
    lines.append("glyph %d at %d, %d wide, advance %d" % FONT_LAST)
    w.put("prompts/controls/font.txt", "\n".join(lines).encode())

    # Sharper pictures: two good names, one in upper case, one not a picture, one of another form.
    hires = {}
    for name, seed, size in (("64x32_0000abcd.tga", 2001, (16, 8)), ("8x8_12345678.tga", 2002, (4, 4)),
                             ("64x32_0000ABCE.tga", 2003, (5, 5)), ("64x32_0000abcd.png", 2004, (6, 6)),
                             ("0x32_0000abcd.tga", 2005, (7, 7)), ("64x32_000abcd.tga", 2006, (3, 3))):
        rows = picture(seed, *size)
        path = w.put("prompts/hires/" + name, tga(size[0], size[1], rows))
        w.written.append((path, size[0], size[1]))
        hires[name] = (size[0], size[1], rows[0][0])
    # Substitutes: a game texture's picture, named by its hash; one whose size differs from its name.
    game = picture(3001, 32, 16)
    game_hash = content_hash(game)
    substitute = picture(3002, 32, 16)
    hi = picture(3003, 64, 32)
    stem = "32x16_%08x" % game_hash
    w.written.append((w.put("prompts/replace/%s.tga" % stem, tga(32, 16, substitute, top_down=True)), 32, 16))
    w.written.append((w.put("prompts/replace/%s_hi.tga" % stem, tga(64, 32, hi)), 64, 32))
    wrong = picture(3004, 8, 8)
    w.written.append((w.put("prompts/replace/16x16_%08x.tga" % content_hash(wrong), tga(8, 8, wrong)), 8, 8))
    w.written.append((w.put("prompts/replace/16x16_%08x_hi.tga" % content_hash(wrong), tga(8, 8, wrong)), 8, 8))
    return tables, hires, game, game_hash, substitute, content_hash(substitute), hi


def pack(entries, magic=b"KWTP", count=None, cut=0):
    data = magic + struct.pack("<I", len(entries) if count is None else count)
    data += b"".join(struct.pack("<5I", *e) for e in entries)
    return data[:len(data) - cut] if cut else data


def hd_folders(w):
    main = "hd/main/textures/"
    for name in ("8x8_00000001.kwt", "16x8_00000002.kwt", "8x8_0000000A.kwt", "0x8_00000003.kwt",
                 "8x8_0000001.kwt", "8x8_000000011.kwt", "notes.txt"):
        w.put(main + name, b"KWT1")
    w.put(main + "pack_a.kwp", pack([(8, 8, 1, 100, 50), (4, 4, 5, 200, 60), (4, 4, 6, 300, 70)]))
    w.put(main + "pack_b.kwp", pack([(4, 4, 5, 400, 80), (2, 2, 7, 500, 90)]))
    w.put(main + "empty.kwp", pack([]))
    w.put(main + "badmagic.kwp", pack([(3, 3, 3, 0, 0)], magic=b"KWTX"))
    w.put(main + "short.kwp", pack([(3, 3, 4, 0, 0)] * 3, count=5))
    w.put(main + "huge.kwp", pack([], count=99999))
    w.put(main + "toomany.kwp", pack([(3, 3, 5, 0, 0)], count=100000))
    w.put(main + ("n" * 59) + ".kwp", pack([(9, 9, 8, 0, 0)]))   # 63 characters: used
    w.put(main + ("n" * 60) + ".kwp", pack([(9, 9, 9, 0, 0)]))   # 64 characters: ignored
    many = "hd/many/textures/"
    for i in range(65):
        w.put(many + "p%02d.kwp" % i, pack([(1, 1, i, 0, 0)]))
    w.put("hd/off/textures/only.kwp", pack([(1, 1, 1, 0, 0)]))
    w.put("hd/off/textures/second.kwp", pack([(1, 1, 2, 0, 0)]))
    w.put("hd/off-empty/textures/empty.kwp", pack([]))
    w.put("hd/off-empty/textures/bad.kwp", pack([(1, 1, 1, 0, 0)], magic=b"PTWK"))
    w.put("hd/off-empty/textures/8x8_0000000A.kwt", b"")


def reader_cases(w, convert):
    """Single files for ReadTga, and ImageMagick's decoding of one picture stored both ways."""
    rows = picture(4001, 7, 5)
    w.written.append((w.put("tga/bottom_up.tga", tga(7, 5, rows)), 7, 5))
    w.written.append((w.put("tga/top_down.tga", tga(7, 5, rows, top_down=True)), 7, 5))
    w.written.append((w.put("tga/id255.tga", tga(7, 5, rows, id_length=255)), 7, 5))
    one = picture(4002, 9, 1)
    w.written.append((w.put("tga/one_row_top_down.tga", tga(9, 1, one, top_down=True)), 9, 1))
    refused = {
        "rle": tga(7, 5, rows, image_type=10),
        "bits24": struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 7, 5, 24, 0) + bytes(7 * 5 * 3),
        "bits16": struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 7, 5, 16, 0) + bytes(7 * 5 * 2),
        "width0": tga(0, 5, [[] for _ in range(5)]),
        "width8193": tga(8193, 1, [[0xFF000000] * 8193]),
        "huge4097": struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 4097, 4097, 32, 8),
        "header17": tga(7, 5, rows)[:17],
        "short": tga(7, 5, rows, cut=1),
    }
    for name, data in refused.items():
        w.put("tga/%s.tga" % name, data)
    # ImageMagick knows these kinds even though the host refuses them.
    w.written.append((os.path.join(w.root, "tga/rle.tga"), 7, 5))
    w.written.append((os.path.join(w.root, "tga/bits24.tga"), 7, 5))
    w.written.append((os.path.join(w.root, "tga/bits16.tga"), 7, 5))
    raw = subprocess.run([convert, os.path.join(w.root, "tga/top_down.tga"), "-depth", "8", "rgba:-"],
                         check=True, capture_output=True).stdout
    assert len(raw) == 7 * 5 * 4
    top_down = [raw[i:i + 4] for i in range(0, len(raw), 4)]
    reference = []
    for y in reversed(range(5)):
        for x in range(7):
            r, g, b, a = top_down[y * 7 + x]
            reference.append(a << 24 | r << 16 | g << 8 | b)
    return refused.keys(), reference


def check_with_identify(identify, written):
    for i in range(0, len(written), 200):
        batch = written[i:i + 200]
        out = subprocess.run([identify, "-format", "%w %h\n"] + ["tga:" + p for p, _, _ in batch],
                             check=True, capture_output=True, text=True).stdout.split("\n")
        for (path, width, height), line in zip(batch, out):
            if line != "%d %d" % (width, height):
                sys.exit("identify reads %s as %s, not %dx%d" % (path, line, width, height))


def words(values):
    return ", ".join("0x%08x" % v for v in values)


def main():
    folder, include, convert, identify = sys.argv[1:5]
    shutil.rmtree(folder, ignore_errors=True)
    w = Writer(os.path.join(folder, "pc"))
    tables, hires, game, game_hash, substitute, substitute_hash, hi = pc_folder(w)
    cases = Writer(folder)
    hd_folders(cases)
    refused, reference = reader_cases(cases, convert)
    check_with_identify(identify, w.written + cases.written)

    out = ["// Made by make_picture_fixtures.py.",
           "struct FixturePicture { const char* path; uint32_t width, height, first, last; };"]
    for name, entries in tables.items():
        out.append("static const FixturePicture kFixture_%s[] = {" % name)
        out += ['    {"%s", %d, %d, 0x%08x, 0x%08x},' % e for e in entries]
        out.append("};")
    out.append("struct FixtureGlyph { uint32_t code, column, width, advance; };")
    out.append("static const FixtureGlyph kFixtureGlyphs[] = {%s};" %
               ", ".join("{%d, %d, %d, %d}" % (c, *g) for c, g in sorted(FONT_GLYPHS.items())))
    out.append("static const uint32_t kFixtureFontHeight = %d, kFixtureFontWidth = %d, kFixtureLastCode = %d;" %
               (FONT_HEIGHT, FONT_WIDTH, FONT_LAST[0]))
    out.append("struct FixtureSharper { const char* name; uint32_t width, height, first; };")
    out.append("static const FixtureSharper kFixtureHires[] = {%s};" %
               ", ".join('{"%s", %d, %d, 0x%08x}' % (n, *v) for n, v in hires.items()))
    out.append("static const uint32_t kFixtureGamePicture[] = {%s};" % words(t for row in game for t in row))
    out.append("static const uint32_t kFixtureGameHash = 0x%08x;" % game_hash)
    out.append("static const uint32_t kFixtureSubstitute[] = {%s};" % words(t for row in substitute for t in row))
    out.append("static const uint32_t kFixtureSubstituteHash = 0x%08x;" % substitute_hash)
    out.append("static const uint32_t kFixtureSubstituteHiFirst = 0x%08x;" % hi[0][0])
    out.append("static const char* const kFixtureRefusedTga[] = {%s};" % ", ".join('"%s"' % n for n in refused))
    out.append("// ImageMagick's decoding of tga/top_down.tga, rows bottom first.")
    out.append("static const uint32_t kFixtureTgaReference[] = {%s};" % words(reference))
    with open(include, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
