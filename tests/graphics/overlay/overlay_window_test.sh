#!/usr/bin/env bash
# The overlay through the software renderer under Wine, watched from outside: the overlay probe
# (built like Kerbwick.exe) loads a generated picture and host font with LoadHostPictures and records
# the picture and two text lines over a cleared frame, each frame, through the real render thread
# into its window. A --dump frame and a capture of the X window (ImageMagick's import) are compared
# with the picture overlay_window_check.py draws from the same files by the overlay's placement.
#   overlay_window_test.sh PROBE.exe
# On the shared display, alone (RUN_SERIAL): no other test's window may cover the one captured.
set -u
PROBE="$1"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../../../scripts/wine-env.sh"
source "$HERE/../../support/x11_helpers.sh"

FAILURES=0
PROBE_PID=""
FOLDER="$(dirname "$PROBE")/overlay-tests/window-$$"
TAG="overlay-$$"

cleanup() {
  local status=$?
  stop_pid "$PROBE_PID"
  drop_folder "$status" "$FOLDER" "probe's folder"
  kill_started_pids
}
trap cleanup EXIT

log() { cat "$FOLDER/Kerbwick.log" 2>/dev/null; }
wait_log() {
  local pattern="$1" seconds="$2" i
  for i in $(seq 1 $((seconds * 10))); do
    log | grep -qE "$pattern" && return 0
    kill -0 "$PROBE_PID" 2>/dev/null || break
    sleep 0.1
  done
  log | grep -qE "$pattern"
}
give_up() {
  fail "$1"
  log | tail -n 30
  exit 1
}

kw_make_prefix
kw_start_display || exit 1
[ "$(timeout 5 xdpyinfo 2>/dev/null | awk '/dimensions:/ {print $2}')" = 1920x1080 ] ||
  { echo "the display is not 1920x1080"; exit 1; }

rm -rf "$FOLDER"
mkdir -p "$FOLDER"
cp "$PROBE" "$FOLDER/overlay_probe.exe"
python3 "$HERE/overlay_window_check.py" make "$FOLDER" || give_up "could not make the fixture"
# A 4:3 window on the 1920 x 1080 screen shows the 640 x 480 frame at twice its size, plainly.
printf 'aspect = 4:3\r\nfullscreen = 0\r\n' >"$FOLDER/Kerbwick.ini"
# The dumps land in the working folder.
(cd "$FOLDER" && exec timeout -k 5 90 wine overlay_probe.exe --dump 10 "$TAG" >output.txt 2>&1 </dev/null) &
PROBE_PID=$!

wait_log "INFO probe: ready, font 1$" 40 || give_up "the probe did not start with its font ready"
log | grep -q "render: 1 Controls page images (incomplete" || fail "the picture did not load as the Controls page's first"
# A dump's line comes before its bytes: frame 10 is whole once frame 20's line is there.
wait_log "INFO dump frame_00020.bgra$" 30 || give_up "no second --dump frame"
echo "== the --dump frame"
python3 "$HERE/overlay_window_check.py" check "$FOLDER" "$FOLDER/frame_00010.bgra" dump || fail "the --dump frame"

find_x_window "^The Quimbles Kerbwick \($TAG\)\$" 100 0.1 || give_up "no X window titled 'The Quimbles Kerbwick ($TAG)'"
eval "$(x xdotool getwindowgeometry --shell "$WIN")"
echo "== the window, ${WIDTH}x${HEIGHT}"
# Wine hands the window's drawing to X a moment after each present: capture until it matches.
matched=0
for i in $(seq 1 20); do
  x import -window "$WIN" -depth 8 "rgb:$FOLDER/window.rgb" 2>"$FOLDER/capture.txt" &&
    python3 "$HERE/overlay_window_check.py" check "$FOLDER" "$FOLDER/window.rgb" capture "$WIDTH" "$HEIGHT" \
      >"$FOLDER/capture.txt" 2>&1 && { matched=1; break; }
  sleep 0.25
done
cat "$FOLDER/capture.txt"
[ "$matched" = 1 ] || fail "the window's capture"

touch "$FOLDER/stop.txt"
wait_process_end "$PROBE_PID" 200 0.1 || fail "the probe did not stop"
PROBE_PID=""
log | grep -q "INFO probe: stopped$" || fail "the probe did not finish its frames"
# Of the pictures only the one drawn is there: the save-location signs' warning is the one expected.
log | grep -E "] (WARN|ERR) " | grep -v "render: save-location sign pictures missing" &&
  fail "warnings in the probe's log"

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES failures"
  exit 1
fi
echo "overlay window test passed"
