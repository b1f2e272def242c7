#!/usr/bin/env bash
# The setup's pages under Wine and Xvfb, driven and read from X as a player would: each reachable
# page captured and compared with the native build's rendering of the same state at the same scale
# (the focused control, which pulses, left out), the focus moved by Tab, Shift+Tab and the arrows,
# Tab, Tab, Enter quitting, a click on the disabled Install, the open-file dialog of "Disc image", Play
# starting Kerbwick.exe, a prefix at 192 DPI, and the pads through a stand-in xinput1_4.dll.
#   setup_pages_x11_test.sh KerbwickSetup.exe setup_page_render HOST_STAND_IN XINPUT_STAND_IN SCRATCH
set -u
SETUP="$1"
RENDER="$2"
HOST="$3"
XINPUT="$4"
ROOT="$5"
if [ ! -x "$RENDER" ]; then
  echo "skipped: no $RENDER (the native preset builds it: scripts/build.sh builds every preset)"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11_helpers.sh"

FAILURES=0
SETUP_PID=""
DPI_SET=0
cleanup() {
  local status=$?
  stop_pid "$SETUP_PID"
  [ "$DPI_SET" = 1 ] && timeout 30 wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
  drop_folder "$status" "$ROOT" "setup's folders"
  kill_started_pids
}
trap cleanup EXIT

# start_setup NAME [ARGUMENT...]: a fresh folder with the setup and its setup folder (NO_SCRIPT=1:
# none), the game's default.xbe when GAME=1, and the stand-in XInput when PADS holds a script.
start_setup() {
  local name="$1"
  shift
  FOLDER="$ROOT/$name"
  rm -rf "$FOLDER"
  mkdir -p "$FOLDER"
  cp "$SETUP" "$FOLDER/KerbwickSetup.exe"
  if [ "${NO_SCRIPT:-0}" != 1 ]; then mkdir -p "$FOLDER/setup" && : >"$FOLDER/setup/kwsetup.py"; fi
  if [ "${GAME:-0}" = 1 ]; then mkdir -p "$FOLDER/Game Data" && printf XBEH >"$FOLDER/Game Data/default.xbe"; fi
  # The pointer away from where the window opens: a hover would move the focus.
  x xdotool mousemove 1 1
  local overrides="$WINEDLLOVERRIDES"
  if [ -n "${PADS:-}" ]; then
    cp "$XINPUT" "$FOLDER/xinput1_4.dll"
    printf '%s\n' "$PADS" >"$FOLDER/xinput_script.txt"
    overrides="$overrides;xinput1_4=n,b"
  fi
  (cd "$FOLDER" && WINEDLLOVERRIDES="$overrides" exec timeout -k 5 90 wine "$FOLDER/KerbwickSetup.exe" "$@" \
    </dev/null >"$FOLDER/output.txt" 2>&1) &
  SETUP_PID=$!
  find_x_window '^The Quimbles Kerbwick - PC Setup$' 300 0.1 || { fail "$name: no X window titled 'The Quimbles Kerbwick - PC Setup'"; exit 1; }
}

windows_path() { winepath -w "$1" 2>/dev/null; }

key() {
  focus_x_window 20
  x xdotool key "$@"
  sleep 0.3
}

# expect_page WHAT PAGE SCALE FOCUS PAD VALIDITY SOURCE FOLDER: captures until the window shows the
# native rendering, the focused control's rectangle left out; about five seconds at most (the
# tolerance is capture_matches.py's; a control's focus ring alone differs by thousands of pixels).
expect_page() {
  local what="$1"
  shift
  local mask
  mask="$("$RENDER" "$FOLDER/want.rgb" "$@")" || { fail "$what: the native rendering failed"; return; }
  local width height i result=""
  width="$(awk -v s="$2" 'BEGIN {printf "%d", 800 * s + 0.5}')"
  height="$(awk -v s="$2" 'BEGIN {printf "%d", 560 * s + 0.5}')"
  for i in $(seq 1 25); do
    x import -window "$WIN" -depth 8 "rgb:$FOLDER/got.rgb" 2>/dev/null
    result="$(python3 "$(dirname "${BASH_SOURCE[0]}")/capture_matches.py" "$FOLDER/got.rgb" "$FOLDER/want.rgb" "$width" "$height" $mask)"
    [ "$result" = ok ] && return 0
    sleep 0.2
  done
  fail "$what: $result"
  convert -size "${width}x${height}" -depth 8 "rgb:$FOLDER/got.rgb" "$FOLDER/$what-got.png" 2>/dev/null
  convert -size "${width}x${height}" -depth 8 "rgb:$FOLDER/want.rgb" "$FOLDER/$what-want.png" 2>/dev/null
}

# expect_exit CODE WHAT: the setup ends by itself within ten seconds with the code.
expect_exit() {
  local code
  if ! wait_process_end "$SETUP_PID" 100 0.1; then
    fail "$2: the setup still runs"
    kill "$SETUP_PID" 2>/dev/null
    wait "$SETUP_PID" 2>/dev/null
    SETUP_PID=""
    return
  fi
  wait "$SETUP_PID"
  code=$?
  SETUP_PID=""
  [ "$code" = "$1" ] || fail "$2: the setup ended with $code, expected $1"
}
close_setup() {
  kill "$SETUP_PID" 2>/dev/null
  wait "$SETUP_PID" 2>/dev/null
  SETUP_PID=""
}

kw_make_prefix
kw_start_display || exit 1
S=1.3

echo "setup pages: page 0 and its keys"
start_setup choose
W="$(windows_path "$FOLDER")"
expect_page page0 0 $S 0 0 0 "" "$W"
key Tab
expect_page "page0-tab" 0 $S 1 0 0 "" "$W"
key Tab
expect_page "page0-tab-past-install" 0 $S 3 0 0 "" "$W"
key shift+Tab
expect_page "page0-shift-tab" 0 $S 1 0 0 "" "$W"
key Left
expect_page "page0-left" 0 $S 0 0 0 "" "$W"
# A click on the disabled Install focuses it and does nothing more.
read -r cx cy <<<"$(awk -v s=$S 'BEGIN {printf "%d %d", 280 * s, 452 * s}')"
x xdotool mousemove --window "$WIN" "$cx" "$cy" click 1
sleep 0.3
expect_page "page0-click-install" 0 $S 2 0 0 "" "$W"
kill -0 "$SETUP_PID" 2>/dev/null || fail "the click on the disabled Install ended the setup"
close_setup

echo "setup pages: Tab, Tab, Enter quits"
start_setup quit
expect_page quit-first 0 $S 0 0 0 "" "$(windows_path "$FOLDER")"
key Tab
key Tab
key Return
expect_exit 0 "Tab, Tab, Enter"

echo "setup pages: the disc image through the open-file dialog"
start_setup image
W="$(windows_path "$FOLDER")"
printf 'not a real image' >"$FOLDER/My Disc.iso"
expect_page image-first 0 $S 0 0 0 "" "$W"
key Tab
key Return
DIALOG=""
for i in $(seq 1 100); do
  DIALOG="$(x xdotool search --name '^Choose the disc image \(\.iso\) you made of your own The Quimbles Kerbwick disc$' 2>/dev/null | head -n 1)"
  [ -n "$DIALOG" ] && break
  sleep 0.1
done
if [ -z "$DIALOG" ]; then
  fail "no open-file dialog titled 'Choose the disc image (.iso) you made of your own The Quimbles Kerbwick disc'"
else
  sleep 0.5
  x xdotool windowfocus "$DIALOG" >/dev/null 2>&1
  sleep 0.2
  x xdotool type --delay 20 "$W\\My Disc.iso"
  x xdotool key Return
  expect_page "image-chosen" 0 $S 2 0 1 "$W\\My Disc.iso" "$W"
fi
close_setup

echo "setup pages: page 1, the arrows and Play"
GAME=1 start_setup installed
W="$(windows_path "$FOLDER")"
expect_page page1 1 $S 0 0 0 "" "$W"
key Down
expect_page page1-down 1 $S 1 0 0 "" "$W"
key Down Down
expect_page page1-down-down 1 $S 3 0 0 "" "$W"
key Right
expect_page page1-right 1 $S 4 0 0 "" "$W"
key Left Up
expect_page page1-left-up 1 $S 2 0 0 "" "$W"
key Tab
expect_page page1-tab 1 $S 3 0 0 "" "$W"
key Up Up Up
cp "$HOST" "$FOLDER/Kerbwick.exe"
key Return
expect_exit 0 "Play"
if [ -f "$FOLDER/started.txt" ]; then
  started="$(tr -d '\r' <"$FOLDER/started.txt")"
  [ "$started" = "$(printf '"%s\\Kerbwick.exe"\n%s' "$W" "$W")" ] || fail "Kerbwick.exe started as: $started"
else
  fail "Play did not start Kerbwick.exe"
fi

echo "setup pages: page 6 and page 7"
start_setup remove --uninstall --uninstall-from 'C:\Games\The Quimbles Kerbwick'
expect_page page6 6 $S 0 0 0 "" 'C:\Games\The Quimbles Kerbwick'
key Escape
expect_exit 0 "Esc on page 6"
NO_SCRIPT=1 start_setup alone
expect_page page7 7 $S 0 0 0 "" "$(windows_path "$FOLDER")"
close_setup

echo "setup pages: pads"
PADS="$(printf '0 400 2000 0 0 0 0 0 0\n0 700 0000 0 0 0 0 0 0')" start_setup pad-back
expect_exit 0 "B on page 0"
# Down held from 300 to 800 ms: the press and one repeat at 420 ms after it.
PADS="$(printf '1 300 0002 0 0 0 0 0 0\n1 800 0000 0 0 0 0 0 0')" GAME=1 start_setup pad-down
sleep 1.5
expect_page pad-down 1 $S 2 1 0 "" "$(windows_path "$FOLDER")"
close_setup

echo "setup pages: 192 DPI on 1920 x 1080"
timeout 30 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 && DPI_SET=1
NO_SCRIPT=1 start_setup dpi
# 192 / 96 x 1.3 = 2.6; the client of 2.6 - 0.1k is 800 and 560 times that. 1.9 would leave 16 pixels
# of the 1080 for a caption and frame that already take 25 at 96 DPI; 1.8 fits.
geometry="$(x xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
  /Width:/ {w = $2} /Height:/ {h = $2} END {print w, h, x, y}')"
read -r gw gh gx gy <<<"$geometry"
[ "$gw $gh" = "1440 1008" ] || fail "at 192 DPI the client is ${gw}x${gh}, expected 1440x1008 (scale 1.8)"
[ "$gx" = 240 ] || fail "at 192 DPI the client starts at x $gx, expected 240 (centred)"
[ "$gy" -ge 36 ] && [ "$gy" -le 72 ] || fail "at 192 DPI the client starts at y $gy, expected a centred window"
expect_page dpi-page7 7 1.8 0 0 0 "" "$(windows_path "$FOLDER")"
close_setup
timeout 30 wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 && DPI_SET=0

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES failed"
  exit 1
fi
echo "setup pages: passed"
