#!/usr/bin/env bash
# Fuzzes the game's archive reader and its patched copy, the setup's ZIP reader, font reader and glyph
# builder, then the host's TGA reader, its font parser and its HD pack reader with the index, with
# libFuzzer (clang), under ASan and UBSan, each for the given number of seconds (60 by default),
# starting from small archives, the setup's fonts and the picture fixtures made here. Nothing here is a
# test: CTest runs the same entries on mutated inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: no fuzzing" >&2
  exit 1
fi
out=build/fuzz
mkdir -p "$out/corpus"
python3 - "$out/corpus/seed.vpf" <<'PY'
import struct, sys
files = [(b"a", b"0123456789"), (b"gui\\menu.vqz", b"menu"), (b"b", b"xyz")]
order = [1, 2, 0]
data = bytearray(b"VEXPLIN PLAXEN LIBRARY".ljust(64, b"\0"))
offsets = [0] * len(files)
for i in order:
    offsets[i] = len(data)
    data += files[i][1] + b"\0" * (-len(files[i][1]) % 4)
directory = len(data)
struct.pack_into("<I", data, 44, directory)
data += struct.pack("<II8x", len(files), 0)
for i, (name, body) in enumerate(files):
    data += struct.pack("<III", 0x1000 + i, offsets[i], len(body))
names = len(data)
struct.pack_into("<I", data, directory + 4, names)
data += struct.pack("<II", len(files), 0)
for i in order:
    data += struct.pack("<I", len(files[i][0]) + 1) + files[i][0] + b"\0" + struct.pack("<I", 0)
open(sys.argv[1], "wb").write(data)
PY
clang++ -std=gnu++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Ihost -Itests/kernel/files -Itests/support \
  tests/kernel/files/vpf_archive_fuzz.cpp tests/kernel/files/vpf_archive_fuzz_entry.cpp \
  tests/support/test_platform.cpp host/kernel/files/vpf_archive.cpp \
  host/kernel/files/file_system_text.cpp host/runtime/string_routines.cpp host/runtime/formatter.cpp -o "$out/vpf_archive_fuzz"
"$out/vpf_archive_fuzz" -max_total_time="$seconds" -max_len=65536 "$out/corpus"

mkdir -p "$out/zip-corpus"
python3 - "$out/zip-corpus" <<'PY'
import os, sys, zipfile
folder = sys.argv[1]
with zipfile.ZipFile(os.path.join(folder, "seed.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Kerbwick.exe", b"MZ" + bytes(range(256)) * 8)
    z.writestr("setup/", b"")
    z.writestr(zipfile.ZipInfo("setup/kwsetup.py"), b"print('kerbwick')\n", zipfile.ZIP_STORED)
with zipfile.ZipFile(os.path.join(folder, "seed-empty.zip"), "w") as z:
    pass
PY
clang++ -std=gnu++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isetup -Itests/setup/zip tests/setup/zip/zip_reader_fuzz.cpp tests/setup/zip/zip_reader_fuzz_entry.cpp \
  setup/zip/zip_reader.cpp setup/zip/entry_names.cpp -lz -o "$out/zip_reader_fuzz"
"$out/zip_reader_fuzz" -max_total_time="$seconds" -max_len=65536 "$out/zip-corpus"

mkdir -p "$out/font-corpus"
cp setup/fonts/*.ttf "$out/font-corpus/"
clang++ -std=gnu++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-math-errno \
  -Isetup -Itests/setup/text \
  tests/setup/text/font_fuzz.cpp tests/setup/text/font_fuzz_entry.cpp \
  setup/text/text_support.cpp setup/text/font_face.cpp setup/text/glyph_cache.cpp -o "$out/font_fuzz"
"$out/font_fuzz" -max_total_time="$seconds" -max_len=131072 "$out/font-corpus"

python3 tests/graphics/overlay/make_picture_fixtures.py "$out/pictures" "$out/picture_fixtures.inc" \
  "$(command -v convert-im6.q16 || command -v convert)" "$(command -v identify-im6.q16 || command -v identify)"
for entry in FuzzReadTga:tga FuzzHostFont:font FuzzHdPack:pack; do
  name="${entry%%:*}"
  kind="${entry##*:}"
  mkdir -p "$out/$kind-corpus"
  case "$kind" in
    tga) cp "$out"/pictures/tga/*.tga "$out/$kind-corpus/" ;;
    font) printf '\x5f\x0b\x5f\x0b\x5f\x0b' | cat - "$out/pictures/pc/prompts/controls/font.txt" >"$out/$kind-corpus/font" ;;
    pack) cp "$out"/pictures/hd/main/textures/*.kwp "$out/$kind-corpus/" ;;
  esac
  clang++ -std=gnu++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DKW_FUZZ_ENTRY="$name" -Ihost -Itests/graphics/overlay -Itests/support \
    tests/graphics/overlay/picture_fuzz.cpp tests/graphics/overlay/picture_fuzz_entry.cpp tests/support/test_platform.cpp \
    host/graphics/overlay/tga_file.cpp host/graphics/overlay/host_font.cpp host/graphics/textures/hd_texture_index.cpp \
    host/runtime/string_routines.cpp host/runtime/formatter.cpp -o "$out/picture_${kind}_fuzz"
  "$out/picture_${kind}_fuzz" -max_total_time="$seconds" -max_len=65536 "$out/$kind-corpus"
done
