#!/usr/bin/env bash
# The title screen's edition label in the host's window under Xvfb, watched from outside: the test
# title draws the game's big title picture in the title screen's state, the host draws "Orlavine
# Edition" over it with a font of the test's own (every glyph 4 columns of white, the pen moved by 5:
# a label 19 x 2.85 page units centred on 320, 352), and a capture of the X window (ImageMagick's
# import) finds it there, scaled as the window fits the 640 x 480 page, and the background around it.
#   title_screen_x11_test.sh KERBWICK.exe TITLE.xbe
# Runs alone (RUN_SERIAL): the host's window is found by its name.
set -u
HOST="$1"
XBE="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11_helpers.sh"

FAILURES=0
HOST_PID=""
FOLDER="$(dirname "$HOST")/title-screen-tests/run-$$"

end_run_on_exit HOST_PID

kw_make_prefix
kw_start_display || exit 1
mkdir -p "$FOLDER/prompts/controls"
cp "$HOST" "$XBE" "$FOLDER/"
printf 'fps_limit = 60\r\n' >"$FOLDER/Kerbwick.ini"
{
  echo "height 12"
  for code in $(seq 32 126); do echo "$code 0 4 5"; done
} >"$FOLDER/prompts/controls/font.txt"
for atlas in font_w font_y font_d; do
  # A 4 x 12 TGA of opaque white, 32 bits, rows from the top.
  python3 -c 'import sys; sys.stdout.buffer.write(bytes([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 12, 0, 32, 0x28]) + b"\xff" * 4 * 4 * 12)' \
    >"$FOLDER/prompts/controls/${atlas}_hi.tga"
done
(cd "$FOLDER" && exec timeout -k 5 60 wine Kerbwick.exe --seconds 12 "$(basename "$XBE")" </dev/null >output.txt 2>&1) &
HOST_PID=$!

for i in $(seq 1 400); do
  log | grep -q "INFO title screen on" && break
  sleep 0.05
done
log | grep -q "INFO title screen on" || { fail "no 'title screen on' line"; log; exit 1; }
find_x_window "^The Quimbles Kerbwick\$" 100 0.05 || { fail "no host window"; exit 1; }

# The window's client area holds the page fitted to 4:3.
read -r WIDTH HEIGHT < <(x xwininfo -id "$WIN" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
SHOT="$FOLDER/window.rgb"
pixel() { od -An -tu1 -j $((($2 * WIDTH + $1) * 3)) -N3 "$SHOT" | awk '{print $1, $2, $3}'; }
# Page coordinates to the window's: x y -> column row.
to_window() {
  awk -v w="$WIDTH" -v h="$HEIGHT" -v px="$1" -v py="$2" 'BEGIN {
    s = w / 640 < h / 480 ? w / 640 : h / 480
    printf "%d %d\n", (w - 640 * s) / 2 + px * s, (h - 480 * s) / 2 + py * s }'
}
lit() { [ "$(echo "$1" | awk '{print ($1 > 96)}')" = 1 ]; }
background() { echo "$1" | awk '{exit !($1 >= 22 && $1 <= 42 && $2 >= 38 && $2 <= 58 && $3 >= 54 && $3 <= 74)}'; }

# Wine hands the window's drawing to X a moment later: capture until the label's middle shows.
found=0
for i in $(seq 1 40); do
  x import -window "$WIN" -depth 8 "rgb:$SHOT" 2>/dev/null || { sleep 0.1; continue; }
  read -r cx cy < <(to_window 320 352)
  if lit "$(pixel "$cx" "$cy")"; then found=1; break; fi
  sleep 0.1
done
[ "$found" = 1 ] || fail "the label's middle is ($(pixel "$cx" "$cy")) in the ${WIDTH}x${HEIGHT} window"
if [ "$found" = 1 ]; then
  # Along its middle row from x 313 to 327, and the background 4 page units past each end and above.
  for px in 313 316 320 324 327; do
    read -r wx wy < <(to_window "$px" 352)
    lit "$(pixel "$wx" "$wy")" || fail "page $px,352 (window $wx,$wy) is ($(pixel "$wx" "$wy")), not the label"
  done
  for spot in "306 352" "334 352" "320 346" "320 358" "100 352"; do
    read -r wx wy < <(to_window $spot)
    background "$(pixel "$wx" "$wy")" || fail "page $spot (window $wx,$wy) is ($(pixel "$wx" "$wy")), not the background"
  done
fi

[ "$FAILURES" -eq 0 ] || { log; exit 1; }
echo "title screen x11 test: passed"
