#!/usr/bin/env bash
# The setup's window under Xvfb, seen from outside as a player sees it: the X window of its client
# area (xwininfo), the icons Wine hands to X (_NET_WM_ICON: the built-in one, then the game's
# "Game Data\PC\icon.ico" in its place), and Alt+F4 ending the setup with 0.
#   setup_window_x11_test.sh KerbwickSetup.exe SCRATCH_FOLDER
set -u
SETUP="$1"
ROOT="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11_helpers.sh"

FAILURES=0
SETUP_PID=""
cleanup() {
  local status=$?
  stop_pid "$SETUP_PID"
  drop_folder "$status" "$ROOT" "setup's folders"
  kill_started_pids
}
trap cleanup EXIT

# Starts the setup in a fresh folder (with its setup folder beside it; "keep" keeps what the folder
# already holds) and waits for its X window.
start_setup() {
  FOLDER="$ROOT/$1"
  [ "${2:-}" = keep ] || rm -rf "$FOLDER"
  mkdir -p "$FOLDER/setup"
  cp "$SETUP" "$FOLDER/KerbwickSetup.exe"
  : >"$FOLDER/setup/kwsetup.py"
  timeout -k 5 60 wine "$FOLDER/KerbwickSetup.exe" </dev/null >"$FOLDER/output.txt" 2>&1 &
  SETUP_PID=$!
  find_x_window '^The Quimbles Kerbwick - PC Setup$' 300 0.1 || { fail "no X window titled 'The Quimbles Kerbwick - PC Setup'"; exit 1; }
}

# "WIDTHxHEIGHT CENTRE" for each icon of the window, the centre pixel as 0xAARRGGBB.
icons() {
  x xprop -id "$WIN" -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON | python3 -c '
import sys
text = sys.stdin.read()
values = [int(v) for v in text.split("=", 1)[1].replace("\n", "").split(",") if v.strip()] if "=" in text else []
i = 0
while i + 2 <= len(values):
    w, h = values[i], values[i + 1]
    pixels = values[i + 2:i + 2 + w * h]
    print("%dx%d 0x%08x" % (w, h, pixels[(h // 2) * w + w // 2]))
    i += 2 + w * h'
}

close_with_alt_f4() {
  local code
  focus_x_window 20
  x xdotool key alt+F4
  if ! wait_process_end "$SETUP_PID" 100 0.1; then
    fail "the setup did not end after Alt+F4"
    return
  fi
  wait "$SETUP_PID"
  code=$?
  SETUP_PID=""
  [ "$code" = 0 ] || fail "the setup ended with $code, expected 0"
}

kw_make_prefix
kw_start_display || exit 1

echo "setup window: place, size and the built-in icon"
start_setup window
# The X window is the client: at 96 DPI the UI scale is 1.3, so 1040 x 728, in a window with Wine's
# 3-pixel frame and 19-pixel caption (1046 x 753) centred on the 1920 x 1080 screen.
geometry="$(x xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
  /Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+" x "+" y}')"
[ "$geometry" = "1040x728+440+185" ] || fail "the X window is $geometry, expected 1040x728+440+185"
# The built-in icon at 32 x 32 and 16 x 16, the golden arrow in the middle of each.
got="$(icons | sort | tr '\n' ' ')"
[ "$got" = "16x16 0xfff6be28 32x32 0xfff6be28 " ] || fail "the window's icons are '$got'"
close_with_alt_f4
[ "$(tr -d '\r' <"$FOLDER/KerbwickSetup.log")" = "$(printf 'mode: window\nfirst page: 0 (Choose your copy)')" ] ||
  fail "the log is: $(cat "$FOLDER/KerbwickSetup.log")"

echo "setup window: the game's icon file replaces both"
FOLDER="$ROOT/window-icon"
rm -rf "$FOLDER"
mkdir -p "$FOLDER/Game Data/PC"
# A plain magenta icon at 16 and 32 pixels, made here.
python3 - "$FOLDER/Game Data/PC/icon.ico" <<'PY'
import struct, sys
def image(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + bytes((0xC0, 0x20, 0xE0, 0xFF)) * size * size + bytes(((size + 31) // 32) * 4 * size)
images = [image(16), image(32)]
out = struct.pack("<HHH", 0, 1, 2)
offset = 6 + 16 * 2
for size, data in zip((16, 32), images):
    out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open(sys.argv[1], "wb").write(out + b"".join(images))
PY
start_setup window-icon keep
got="$(icons | sort | tr '\n' ' ')"
[ "$got" = "16x16 0xffe020c0 32x32 0xffe020c0 " ] || fail "with icon.ico the window's icons are '$got'"
close_with_alt_f4

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES failed"
  exit 1
fi
echo "setup window: passed"
