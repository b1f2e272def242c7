#!/usr/bin/env bash
# The test title's textured scene as a player sees it: Kerbwick.exe under Wine and Xvfb (the tests'
# display), the window captured from X (ImageMagick's import) once the title has drawn its frames and
# returned, beside the frame the same run dumped; then the same with a Game data\PC folder whose
# prompts/replace holds a picture named by the checker's content hash (textured_capture_check.py
# works it out), shown in place of the checker. Every step is bounded.
#   textured_window_x11_test.sh Kerbwick.exe kerbwick-title-textured.xbe SCRATCH
set -u
HOST="$1"
XBE="$2"
ROOT="$3"
HERE="$(dirname "${BASH_SOURCE[0]}")"
source "$HERE/../../../scripts/wine-env.sh"
source "$HERE/../../support/x11_helpers.sh"

FAILURES=0
HOST_PID=""
cleanup() {
  local status=$?
  stop_pid "$HOST_PID"
  drop_folder "$status" "$ROOT" "runs' folders"
  kill_started_pids
}
trap cleanup EXIT

# run_host NAME FOLDER ARGUMENT...: starts the host in FOLDER and waits until the title's entry point
# returned (the host then parks with its last frame in the window) and the window is found.
run_host() {
  local name="$1" folder="$2" i
  shift 2
  (cd "$folder" && exec timeout -k 5 120 wine "$folder/Kerbwick.exe" "$@" </dev/null >"$folder/output.txt" 2>&1) &
  HOST_PID=$!
  for i in $(seq 1 1200); do
    grep -q "entry point returned" "$folder/Kerbwick.log" 2>/dev/null && break
    sleep 0.05
  done
  grep -q "entry point returned" "$folder/Kerbwick.log" 2>/dev/null || { fail "$name: the title did not return"; return 1; }
  find_x_window '^The Quimbles Kerbwick$' 100 0.05 || { fail "$name: no X window titled 'The Quimbles Kerbwick'"; return 1; }
}

stop_host() {
  kill "$HOST_PID" 2>/dev/null
  wait "$HOST_PID" 2>/dev/null
  HOST_PID=""
}

# expect_capture NAME FOLDER [replaced]: the window's area of the screen shows the last dumped frame,
# tried for about 5 s (the window may still be mapping). The screen is captured, not the window: Wine
# paints through a surface of its own that a capture of the window alone shows black.
expect_capture() {
  local name="$1" folder="$2" result="" geometry i
  for i in $(seq 1 25); do
    geometry="$(x xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
      /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')"
    x import -window root -depth 8 "ppm:$folder/screen.ppm" 2>/dev/null
    # shellcheck disable=SC2086
    result="$(python3 "$HERE/textured_capture_check.py" compare "$folder/screen.ppm" \
      "$folder/frame_00003.bgra" $geometry "${3:-}")"
    [ "$result" = ok ] && return 0
    sleep 0.2
  done
  fail "$name: $result"
}

kw_make_prefix
kw_start_display || exit 1

rm -rf "$ROOT"
mkdir -p "$ROOT/plain" "$ROOT/replaced/Game data/PC"
# A window, not fullscreen: the picture then fills it at a whole scale, painted without smoothing.
printf 'fullscreen = 0\n' >"$ROOT/plain/Kerbwick.ini"
printf 'fullscreen = 0\n' >"$ROOT/replaced/Kerbwick.ini"
echo "textured window: the scene as dumped"
cp "$HOST" "$ROOT/plain/Kerbwick.exe"
cp "$XBE" "$ROOT/plain/kerbwick-title-textured.xbe"
if run_host plain "$ROOT/plain" --dump 1 kerbwick-title-textured.xbe; then
  grep -q "textured: probe .*FAILED" "$ROOT/plain/Kerbwick.log" && fail "plain: a probe failed"
  expect_capture plain "$ROOT/plain"
fi
stop_host

echo "textured window: the checker replaced"
cp "$HOST" "$ROOT/replaced/Kerbwick.exe"
cp "$XBE" "$ROOT/replaced/Game data/default.xbe"
NAME="$(python3 "$HERE/textured_capture_check.py" replacement "$ROOT/replaced/Game data/PC")"
if run_host replaced "$ROOT/replaced" --dump 1; then
  grep -q "render: 1 replaced pictures (prompts/replace)" "$ROOT/replaced/Kerbwick.log" ||
    fail "replaced: no line 'render: 1 replaced pictures (prompts/replace)'"
  grep -q "render: picture $NAME replaced" "$ROOT/replaced/Kerbwick.log" ||
    fail "replaced: no line 'render: picture $NAME replaced'"
  expect_capture replaced "$ROOT/replaced" replaced
fi
stop_host

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failure(s)"; exit 1; }
echo "textured window: all passed"
