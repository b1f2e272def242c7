#!/usr/bin/env bash
# The host's window under Xvfb, driven by real X input (xdotool) and watched from outside: the X
# window's geometry, captures of the X screen (ImageMagick's import) and Kerbwick.log. The window
# probe (built like Kerbwick.exe) opens the window and answers requests about what the host saw.
#   window_x11_test.sh PROBE.exe SCENARIO
#     keys      function keys, text entry and the key queue, clicks around an activation, the wheel,
#               raw motion, the cursor in the menus, closing with Alt+F4
#     picture   the picture fitted to 4:3 with black bars in fullscreen, plain 2x in the window,
#               fullscreen by setting, F11, Alt+Enter and the fullscreen request
#     sizes     the window's client size for 16:9 and auto on a 1920 x 1080 screen
#     small     the client size on a 1920 x 1040 screen of its own (4:3 and 16:9)
# Every step is bounded; the scenarios that use the shared display run alone (RUN_SERIAL), since
# other programs' windows would take the keyboard's focus.
set -u
PROBE="$1"
SCENARIO="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../support/x11_helpers.sh"

FAILURES=0
PROBE_PID=""
FOLDER=""
WIN=""
REQUEST=0
PRIVATE_PREFIX=""
MADE_FOLDERS=()

note() { echo "window test: $*"; }

cleanup() {
  local status=$?
  stop_pid "$PROBE_PID"
  local folder
  for folder in "${MADE_FOLDERS[@]}"; do drop_folder "$status" "$folder" "probe's folder"; done
  if [ -n "$PRIVATE_PREFIX" ]; then
    WINEPREFIX="$PRIVATE_PREFIX" timeout 20 wineserver -k >/dev/null 2>&1
    rm -rf "$PRIVATE_PREFIX"
  fi
  kill_started_pids
}
trap cleanup EXIT

expect_count() {
  local pattern="$1" want="$2" i
  for i in $(seq 1 100); do
    [ "$(count_log "$pattern")" = "$want" ] && return 0
    sleep 0.05
  done
  fail "$(count_log "$pattern") lines match '$pattern', expected $want"
}

# Starts the probe in a fresh folder with the given settings lines and waits for its window.
start_probe() {
  local name="$1" settings="$2"
  FOLDER="$(dirname "$PROBE")/window-tests/$name"
  rm -rf "$FOLDER"
  mkdir -p "$FOLDER"
  MADE_FOLDERS+=("$FOLDER")
  cp "$PROBE" "$FOLDER/window_probe.exe"
  printf "%b" "$settings" >"$FOLDER/Kerbwick.ini"
  TAG="$name-$$"
  REQUEST=0
  timeout -k 5 90 wine "$FOLDER/window_probe.exe" "$TAG" >"$FOLDER/output.txt" 2>&1 </dev/null &
  PROBE_PID=$!
  if ! wait_log "probe: ready" 30; then
    fail "the probe's window did not come up"
    log
    exit 1
  fi
  find_x_window "^The Quimbles Kerbwick \($TAG\)\$" 100 0.05 || { fail "no X window titled 'The Quimbles Kerbwick ($TAG)'"; exit 1; }
}

# Sends one request and waits for its answer; the answer's lines are in REPLY.
request() {
  REQUEST=$((REQUEST + 1))
  echo "$REQUEST $*" >"$FOLDER/request.tmp"
  mv "$FOLDER/request.tmp" "$FOLDER/request.txt"
  if ! wait_log "probe: done $REQUEST\$" 10; then
    fail "no answer to request $REQUEST ($*)"
    REPLY=""
    return 1
  fi
  REPLY="$(log | grep -E "INFO probe: " | grep -vE "probe: done|probe: ready" | tail -n 1 | sed 's/.*INFO probe: //')"
}

# The value after a word in the last state answer.
field() { echo "$STATE" | sed -nE "s/.*(^| )$1 ([^ ]+).*/\2/p"; }
state() {
  request state
  STATE="$REPLY"
}
# Requests the state until the field has the value, for at most 5 s.
wait_field() {
  local name="$1" want="$2" i
  for i in $(seq 1 50); do
    state
    [ "$(field "$name")" = "$want" ] && return 0
    sleep 0.1
  done
  return 1
}
expect_field() { wait_field "$1" "$2" || fail "$1 is $(field "$1"), expected $2 ($STATE)"; }

# Until the X focus is on the window and Wine made it the active window.
focus() {
  local i j
  for i in $(seq 1 20); do
    x xdotool windowfocus "$WIN" >/dev/null 2>&1
    for j in $(seq 1 10); do
      state
      if [ "$(field active)" = 1 ] && [ "$(x xdotool getwindowfocus 2>/dev/null)" = "$WIN" ]; then return 0; fi
      sleep 0.05
    done
  done
  fail "could not give the window the focus"
}
unfocus() {
  local root
  root="$(x xwininfo -root | awk '/Window id/ {print $4}')"
  x xdotool windowfocus "$root" >/dev/null 2>&1
  wait_field active 0 || fail "the window stayed active"
}

# Every key sent before F2 has been handled once show_fps has flipped.
flush_keys() {
  state
  local before
  before="$(field show_fps)"
  x xdotool key F2
  expect_field show_fps $((1 - before))
}

geometry() {
  x xdotool getwindowgeometry "$WIN" | awk '/Position/ {split($2, p, ","); px = p[1]; py = p[2]} /Geometry/ {print px, py, $2}'
}
expect_geometry() {
  local want="$1" i got=""
  for i in $(seq 1 50); do
    got="$(geometry)"
    [ "$(echo "$got" | awk '{print $3}')" = "$want" ] && return 0
    sleep 0.1
  done
  fail "the X window is $got, expected $want"
}

# The X screen as raw RGB, and one pixel of it as "r g b".
capture() {
  SHOT="$FOLDER/screen.rgb"
  SHOT_WIDTH="$(x xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1]}')"
  x import -window "${1:-root}" -depth 8 "rgb:$SHOT" || fail "could not capture the screen"
  [ -n "${1:-}" ] && SHOT_WIDTH="$2"
}
pixel() { od -An -tu1 -j $((($2 * SHOT_WIDTH + $1) * 3)) -N3 "$SHOT" | awk '{print $1, $2, $3}'; }
# Each channel within 40 of the expected value.
expect_pixel() {
  local x="$1" y="$2" want="$3" got
  got="$(pixel "$x" "$y")"
  if ! awk -v a="$got" -v b="$want" 'BEGIN {split(a, g, " "); split(b, w, " "); for (i = 1; i <= 3; i++) if (g[i] - w[i] > 40 || w[i] - g[i] > 40) exit 1}'; then
    fail "pixel $x,$y is ($got), expected ($want)"
  fi
}
# Captures until the pixel is exactly the colour: Wine hands a window's drawing to X a moment later.
# With PRESENT=1 the test picture is presented before each capture, as a renderer presents every frame.
wait_pixel() {
  local i
  for i in $(seq 1 50); do
    [ "${PRESENT:-0}" = 1 ] && request present
    capture "${4:-}" "${5:-}"
    [ "$(pixel "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  fail "pixel $1,$2 stayed ($(pixel "$1" "$2")), expected ($3)"
}
expect_exact_pixel() {
  local got
  got="$(pixel "$1" "$2")"
  [ "$got" = "$3" ] || fail "pixel $1,$2 is ($got), expected exactly ($3)"
}

# Alt+F4 closes the window; the process must end by itself with 0.
close_with_alt_f4() {
  focus
  x xdotool key alt+F4
  local code
  if ! wait_process_end "$PROBE_PID" 100 0.05; then
    fail "the process did not end after Alt+F4"
    return
  fi
  wait "$PROBE_PID"
  code=$?
  PROBE_PID=""
  [ "$code" = 0 ] || fail "the process ended with $code, expected 0"
  log | tail -n 1 | grep -qE "INFO window closed by the user: exiting \(closed normally\)$" ||
    fail "the log does not end with the closing line"
}

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "---- Kerbwick.log of the last probe"
    log
    echo "$FAILURES failed"
    exit 1
  fi
  note "$SCENARIO passed"
  exit 0
}

scenario_keys() {
  start_probe keys 'aspect = 4:3\r\nfullscreen = 0\r\nfps_limit = 60\r\nshow_fps = 1\r\n'
  expect_log "INFO window created: 1280x960; Alt\+Enter or F11 for fullscreen$"
  expect_geometry 1280x960
  # Centred in the 1920 x 1080 work area: the client starts 320 pixels in.
  [ "$(geometry | awk '{print $1}')" = 320 ] || fail "the window is not centred: $(geometry)"
  state
  [ "$(field client)" = 1280x960 ] || fail "client $(field client)"
  [ "$(field monitor)" = 1920x1080 ] || fail "monitor $(field monitor)"
  x xprop -id "$WIN" _NET_WM_ICON | grep -q "Icon (" || fail "the X window carries no icon"

  focus
  note "F2, F3, F4, F12"
  x xdotool key F2
  expect_field show_fps 0
  x xdotool key F2
  expect_field show_fps 1
  x xdotool key F3
  expect_log "INFO frame-rate limit: 120 fps$"
  expect_field fps_limit 120
  # Xvfb's display refreshes 60 times a second: back to 60.
  x xdotool key F3
  expect_log "INFO frame-rate limit: 60 fps$"
  expect_field fps_limit 60
  x xdotool key F4
  expect_log "INFO aspect: widescreen$"
  expect_field aspect 1.7778
  x xdotool key F4
  expect_log "INFO aspect: 4:3$"
  expect_field aspect 0.0000
  x xdotool key F12
  expect_field screenshot 1

  note "text entry"
  request text 1
  x xdotool key a 1 BackSpace Return space Tab
  flush_keys
  request keys
  [ "$REPLY" = "keys 65 49 8 13 32" ] || fail "queued '$REPLY', expected 'keys 65 49 8 13 32'"
  # 65 unread keys: the 65th is dropped.
  x xdotool key --delay 8 $(printf 'b %.0s' $(seq 1 65))
  flush_keys
  request keys
  local want="keys$(printf ' 66%.0s' $(seq 1 64))"
  [ "$REPLY" = "$want" ] || fail "queued $(echo "$REPLY" | wc -w) words after 65 keys, expected 64 keys: $REPLY"
  # A held key repeats: only Backspace is queued again.
  x xdotool keydown a
  sleep 1.2
  x xdotool keyup a keydown BackSpace
  sleep 1.2
  x xdotool keyup BackSpace
  flush_keys
  request keys
  echo "$REPLY" | grep -qE "^keys 65 8 8 8( 8)*$" || fail "held A and Backspace queued '$REPLY'"
  request text 0
  x xdotool key a
  flush_keys
  request keys
  [ "$REPLY" = "keys" ] || fail "without text entry a key was queued: $REPLY"

  note "clicks around an activation"
  request clicks
  unfocus
  # This click activates the window: it must not count.
  x xdotool mousemove --window "$WIN" 300 200 click 1
  wait_field active 1 || fail "the click did not activate the window"
  flush_keys
  request clicks
  [ "$REPLY" = "clicks left 0 right 0 kind 0" ] || fail "the activating click counted: $REPLY"
  sleep 0.4  # past the 0.3 s after the activation
  x xdotool click 1
  x xdotool click 3
  flush_keys
  request clicks
  [ "$REPLY" = "clicks left 1 right 1 kind 3" ] || fail "later clicks: $REPLY"

  note "wheel and raw motion"
  request wheel
  x xdotool click 4 click 4 click 4 click 4
  flush_keys
  request wheel
  [ "$REPLY" = "wheel 3" ] || fail "four steps up gave '$REPLY', expected at most 3"
  x xdotool click 5
  flush_keys
  request wheel
  [ "$REPLY" = "wheel -1" ] || fail "one step down gave '$REPLY'"
  request raw
  x xdotool mousemove_relative -- 25 -10
  local i
  for i in $(seq 1 50); do
    request raw
    [ "$REPLY" != "raw 0 0" ] && break
    sleep 0.05
  done
  [ "$REPLY" = "raw 25 -10" ] || fail "raw motion '$REPLY', expected 'raw 25 -10'"

  note "the cursor in the menus"
  x xdotool mousemove --window "$WIN" 640 480
  flush_keys
  request menu
  [ "$(echo "$REPLY" | cut -d' ' -f1-5)" = "menu 320.0 240.0 inside 1" ] || fail "the middle of the client: $REPLY"
  local moves
  moves="$(echo "$REPLY" | awk '{print $7}')"
  # While the touch pad holds the mouse, its moves are not handed out, nor after until a new move.
  request hold 60000
  x xdotool mousemove --window "$WIN" 0 0
  flush_keys
  request menu
  [ "$REPLY" = "menu 0.0 0.0 inside 1 moves $moves" ] || fail "a move while held: $REPLY (moves were $moves)"
  request hold 0
  request menu
  [ "$(echo "$REPLY" | awk '{print $7}')" = "$moves" ] || fail "after the hold, before a move: $REPLY"
  x xdotool mousemove --window "$WIN" 1279 959
  flush_keys
  request menu
  [ "$(echo "$REPLY" | cut -d' ' -f1-5)" = "menu 639.5 479.5 inside 1" ] || fail "the last pixel: $REPLY"
  [ "$(echo "$REPLY" | awk '{print $7}')" != "$moves" ] || fail "a new move after the hold was not handed out: $REPLY"

  note "power"
  request power
  [ "$(count_log "INFO power: ")" = 1 ] || fail "power lines: $(log | grep 'power:')"

  note "closing"
  close_with_alt_f4
}

scenario_picture() {
  start_probe picture 'aspect = 4:3\r\nfullscreen = 1\r\n'
  expect_log "INFO window created: 1280x960; Alt\+Enter or F11 for fullscreen$"
  expect_log "INFO window: fullscreen$"
  expect_geometry 1920x1080
  state
  [ "$(field client)" = 1920x1080 ] || fail "fullscreen client $(field client)"

  note "black before the first picture"
  wait_pixel 960 540 "0 0 0"
  expect_exact_pixel 100 100 "0 0 0"

  note "a 640 x 480 picture in 1920 x 1080"
  request smear
  PRESENT=1 wait_pixel 600 270 "255 0 0"
  local y
  for y in 0 300 540 800 1079; do
    expect_exact_pixel 0 "$y" "0 0 0"
    expect_exact_pixel 239 "$y" "0 0 0"
    expect_exact_pixel 1680 "$y" "0 0 0"
    expect_exact_pixel 1919 "$y" "0 0 0"
  done
  expect_pixel 240 0 "255 0 0"
  expect_pixel 240 1079 "0 0 255"
  expect_pixel 1679 0 "0 255 0"
  expect_pixel 1679 1079 "255 255 255"
  expect_exact_pixel 600 270 "255 0 0"
  expect_exact_pixel 1300 270 "0 255 0"
  expect_exact_pixel 600 810 "0 0 255"
  expect_exact_pixel 1300 810 "255 255 255"
  # 2.25 times is smoothed: where red meets green the pixels blend.
  local seam
  seam="$(pixel 959 270)"
  awk -v p="$seam" 'BEGIN {split(p, c, " "); exit !(c[1] > 20 && c[1] < 235 && c[2] > 20 && c[2] < 235)}' ||
    fail "no smoothing where red meets green: ($seam)"
  # The rows' spare pixels (magenta) never show.
  local x
  for x in 1670 1675 1679; do
    [ "$(pixel "$x" 270)" != "255 0 255" ] || fail "the row's spare pixels show at $x"
  done

  note "the cursor in the menus, fullscreen"
  # From elsewhere first: a pointer already in place would send no move.
  x xdotool mousemove 10 10
  x xdotool mousemove 960 540
  focus
  flush_keys
  request menu
  [ "$(echo "$REPLY" | cut -d' ' -f1-5)" = "menu 320.0 240.0 inside 1" ] || fail "the screen's middle: $REPLY"
  x xdotool mousemove 100 540
  flush_keys
  request menu
  [ "$(echo "$REPLY" | cut -d' ' -f4-5)" = "inside 0" ] || fail "the bar is inside the menus: $REPLY"

  note "F11 back to the window: twice the picture, plain"
  x xdotool key F11
  expect_log "INFO window: windowed$"
  expect_geometry 1280x960
  state
  [ "$(field fullscreen)" = 0 ] || fail "still fullscreen: $STATE"
  wait_pixel 0 0 "255 0 0" "$WIN" 1280
  expect_exact_pixel 639 479 "255 0 0"
  expect_exact_pixel 640 479 "0 255 0"
  expect_exact_pixel 639 480 "0 0 255"
  expect_exact_pixel 640 480 "255 255 255"
  expect_exact_pixel 1279 959 "255 255 255"

  note "Alt+Enter"
  focus
  x xdotool key alt+Return
  expect_geometry 1920x1080
  expect_count "INFO window: fullscreen$" 2
  focus
  x xdotool key alt+Return
  expect_geometry 1280x960
  expect_count "INFO window: windowed$" 2

  note "the fullscreen request"
  request fullscreen 1
  expect_geometry 1920x1080
  expect_count "INFO window: fullscreen$" 3
  request fullscreen 1
  focus
  flush_keys  # the posted request is handled before the key
  expect_count "INFO window: fullscreen$" 3
  request fullscreen 0
  expect_geometry 1280x960
  expect_count "INFO window: windowed$" 3

  close_with_alt_f4
}

# Opens the probe with one aspect line and checks the window's client size; closes it again.
check_size() {
  local name="$1" aspect="$2" want="$3" monitor="$4"
  start_probe "$name" "aspect = $aspect\r\nfullscreen = 0\r\n"
  expect_log "INFO window created: $want; Alt\+Enter or F11 for fullscreen$"
  expect_geometry "$want"
  state
  [ "$(field client)" = "$want" ] || fail "aspect $aspect: client $(field client), expected $want"
  [ "$(field monitor)" = "$monitor" ] || fail "monitor $(field monitor), expected $monitor"
  close_with_alt_f4
}

scenario_sizes() {
  check_size wide 16:9 1706x960 1920x1080
  check_size auto auto 1706x960 1920x1080
}

scenario_small() {
  kw_start_display 1920x1040 || exit 1
  # Wine learns the screen's size from the display its wineserver's desktop runs on: a screen of
  # another size needs a wineserver of its own, so a prefix of its own.
  use_private_prefix prefix-private
  check_size small-4-3 4:3 640x480 1920x1040
  check_size small-16-9 16:9 853x480 1920x1040
}

kw_make_prefix
case "$SCENARIO" in
  small) ;;
  *)
    kw_start_display || exit 1
    ;;
esac
[ "$(timeout 5 xdpyinfo 2>/dev/null | awk '/dimensions:/ {print $2}')" = 1920x1080 ] || [ "$SCENARIO" = small ] ||
  { echo "the display is not 1920x1080"; exit 1; }
"scenario_$SCENARIO"
finish
