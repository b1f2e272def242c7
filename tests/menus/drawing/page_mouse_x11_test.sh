#!/usr/bin/env bash
# A host page under Xvfb with real X input: the page probe (built like Kerbwick.exe) draws the page
# frame, five click rows and the prompt bar each frame through the software renderer; xdotool
# points and clicks in a window and in fullscreen with bars, and the probe's log tells what the
# host saw, also through the game's own pad read (XpadGetState on port 0). A --dump frame is
# compared with the page laid out by page_fixtures.py from the same pictures.
#   page_mouse_x11_test.sh PROBE.exe FIXTURES.py
set -u
PROBE="$1"
FIXTURES="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../support/x11_helpers.sh"

FAILURES=0
PROBE_PID=""
FOLDER=""
WIN=""
REQUEST=0

note() { echo "page mouse test: $*"; }

cleanup() {
  local status=$?
  stop_pid "$PROBE_PID"
  drop_folder "$status" "$FOLDER" "probe's folder"
  kill_started_pids
}
trap cleanup EXIT


request() {
  REQUEST=$((REQUEST + 1))
  echo "$REQUEST $*" >"$FOLDER/request.tmp"
  mv "$FOLDER/request.tmp" "$FOLDER/request.txt"
  if ! wait_log "probe: done $REQUEST\$" 10; then
    fail "no answer to request $REQUEST ($*)"
    REPLY=""
    return 1
  fi
  REPLY="$(log | grep -E "INFO probe: " | grep -vE "probe: done|probe: ready|probe: row|probe: click|probe: pad" | tail -n 1 |
    sed 's/.*INFO probe: //')"
}

# The row the probe last logged, or "none".
last_row() { log | grep -oE "probe: row [0-9]+" | tail -n 1 | awk '{print $3}'; }
expect_row() {
  local want="$1" i
  for i in $(seq 1 60); do
    [ "$(last_row)" = "$want" ] && return 0
    sleep 0.05
  done
  fail "the row is $(last_row), expected $want"
}
# Clicks and waits for the probe's line about it; the line's words after "click" are in CLICK.
click() {
  local before
  before="$(count_log "probe: click ")"
  x xdotool click 1
  local i
  for i in $(seq 1 60); do
    if [ "$(count_log "probe: click ")" -gt "$before" ]; then
      CLICK="$(log | grep -oE "probe: click .*" | tail -n 1 | sed 's/probe: click //')"
      return 0
    fi
    sleep 0.05
  done
  CLICK=""
  fail "the click was not seen"
}

# The X focus on the window, so that its clicks count (the one that activates it does not).
focus() {
  focus_x_window 30 || fail "could not give the window the focus"
  # The activation's own click guard is 0.3 s.
  sleep 0.5
}

# Moves to a point of the window's client area, from elsewhere first so that a move is sent.
point() {
  x xdotool mousemove --window "$WIN" 1 1
  sleep 0.1
  x xdotool mousemove --window "$WIN" "$1" "$2"
}

kw_make_prefix
kw_start_display || exit 1

FOLDER="$(cd "$(dirname "$PROBE")" && pwd)/page-mouse-tests/probe-$$"
rm -rf "$FOLDER"
mkdir -p "$FOLDER"
cp "$PROBE" "$FOLDER/page_probe.exe"
python3 "$FIXTURES" make "$FOLDER" || { fail "could not make the pictures"; exit 1; }
printf "aspect = 4:3\r\nfullscreen = 0\r\n" >"$FOLDER/Kerbwick.ini"
TAG="page-$$"
(cd "$FOLDER" && exec timeout -k 5 120 wine "$FOLDER/page_probe.exe" "$TAG" --dump 30 >"$FOLDER/output.txt" 2>&1 </dev/null) &
PROBE_PID=$!
wait_log "probe: ready" 30 || { fail "the probe did not come up"; log; exit 1; }
find_x_window "^The Quimbles Kerbwick \($TAG\)\$" 100 0.05 || { fail "no window titled 'The Quimbles Kerbwick ($TAG)'"; exit 1; }
expect_log "Controls page images" 5

note "the page as dumped"
wait_log "dump frame_00030.bgra" 30 || fail "no dump of frame 30"
for i in $(seq 1 40); do [ -s "$FOLDER/frame_00030.bgra" ] && break; sleep 0.1; done
sleep 0.5
python3 "$FIXTURES" check "$FOLDER/frame_00030.bgra" || fail "the dumped page differs from the pictures' layout"

note "in a window (1280 x 960: two client pixels to a page unit)"
request state
[ "$REPLY" = "client 1280x960 fullscreen 0" ] || fail "window state: $REPLY"
focus
# Row 3's middle is at page y 270, its click rectangle x 220 to 420.
point 640 540
expect_row 3
point 640 300  # row 0 (y 150)
expect_row 0
point 640 540
expect_row 3
# The B item: the bar's items A (244 to 312) and B (330 to 396), y 425 to 455.
point 726 880
sleep 0.2
PADS="$(count_log "probe: pad ")"
click
[ "$CLICK" = "item 1 inside 1 row 3" ] || fail "a click on B: $CLICK"
# The game's pad read: analog B while the click's press lasts (0.12 s), then nothing.
for i in $(seq 1 40); do [ "$(count_log "probe: pad ")" -ge $((PADS + 2)) ] && break; sleep 0.05; done
PRESS="$(log | grep -oE "probe: pad .*" | tail -n +$((PADS + 1)) | head -n 2 | sed 's/probe: pad //' | tr '\n' ';')"
note "the pad after the click on B: $PRESS"
echo "$PRESS" | grep -qE "^A 0 B 255 after [0-9]+ ms;A 0 B 0 after [0-9]+ ms;$" ||
  fail "the click on B did not reach the game as B alone, pressed then released: $PRESS"
point 560 880
sleep 0.2
click
[ "$CLICK" = "item 0 inside 1 row 3" ] || fail "a click on A: $CLICK"
# Between the rows (page y 210 lies between row 1's 205 and row 2's 215): nothing changes.
point 640 420
sleep 0.2
click
[ "$CLICK" = "item -1 inside 1 row 3" ] || fail "a click beside the rows: $CLICK"

note "fullscreen with bars (1920 x 1080: 2.25 screen pixels to a page unit, 240 of bar each side)"
request fullscreen 1
for i in $(seq 1 50); do
  request state
  [ "$REPLY" = "client 1920x1080 fullscreen 1" ] && break
  sleep 0.1
done
[ "$REPLY" = "client 1920x1080 fullscreen 1" ] || fail "fullscreen state: $REPLY"
focus
# Row 1 (y 190): screen (960, 428).
point 960 428
expect_row 1
# On the left bar at row 4's height: the pointer is outside the picture, so the row stays.
point 100 698
sleep 0.3
click
[ "$CLICK" = "item -1 inside 0 row 1" ] || fail "a click on the bar: $CLICK"
[ "$(last_row)" = 1 ] || fail "the bar changed the row to $(last_row)"
# The B item in fullscreen: page (363, 440) is screen (1057, 990).
point 1057 990
sleep 0.2
click
[ "$CLICK" = "item 1 inside 1 row 1" ] || fail "a click on B in fullscreen: $CLICK"

if [ "$FAILURES" -ne 0 ]; then
  echo "---- Kerbwick.log"
  log
  echo "$FAILURES failed"
  exit 1
fi
note "passed"
