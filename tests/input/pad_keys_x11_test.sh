#!/usr/bin/env bash
# The keyboard and the mouse as the game reads them: Kerbwick.exe runs the test title's keys image,
# whose schedule walks the game's state through a race, the pause, the fly-by and a front-end menu,
# while real X input (xdotool) holds keys and clicks on the host window under Xvfb. The title reports
# every change of each port in the log; this reads port 0's lines. No pad is plugged in (our stand-in
# XInput with an empty script), so port 0 carries the keyboard and the mouse alone.
#   pad_keys_x11_test.sh KERBWICK.exe TITLE.xbe XINPUT_STAND_IN.dll
# It runs alone on the shared display (RUN_SERIAL): another program's window would take the focus.
# Keys are held with keydown, sleep and keyup: a plain tap lasts a few ms, between two of the
# title's reads.
set -u
KERBWICK="$1"
XBE="$2"
STAND_IN="$3"
export KW_DLL_OVERRIDES="xinput1_4=n"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11_helpers.sh"

FAILURES=0
HOST_PID=""
OTHER_PID=""
FOLDER=""
WIN=""
MARK=0

note() { echo "pad keys test: $*"; }

end_run_on_exit HOST_PID OTHER_PID

# Port 0's reports as "BUTTONS ANALOG LEFT RIGHT MS", one a line, in order.
port0() {
  log | sed -nE 's/.*\[game\] pads: port 0 result 0 packet [0-9]+ buttons ([0-9a-f]{4}) analog ([0-9a-f]{16}) sticks ([0-9a-f]{8}) ([0-9a-f]{8}) ms ([0-9]+).*/\1 \2 \3 \4 \5/p'
}
mark() { MARK="$(port0 | wc -l)"; }

# The next report after the mark must be the given state (BUTTONS ANALOG LEFT RIGHT); its ms go to
# AT. Waits at most 3 s for it.
expect_next() {
  local want="$1" what="$2" i line
  for i in $(seq 1 60); do
    line="$(port0 | sed -n "$((MARK + 1))p")"
    [ -n "$line" ] && break
    sleep 0.05
  done
  if [ -z "$line" ]; then
    fail "$what: port 0 did not change (expected $want)"
    return 1
  fi
  MARK=$((MARK + 1))
  AT="${line##* }"
  [ "${line% *}" = "$want" ] || { fail "$what: port 0 became '${line% *}', expected '$want'"; return 1; }
}
# Nothing new on port 0 since the mark.
expect_still() {
  local got
  got="$(port0 | tail -n +$((MARK + 1)))"
  [ -z "$got" ] || fail "$1: port 0 changed: $got"
  mark
}
# A length in the title's ms, from the last two reports, within [low, high].
expect_length() {
  local length="$1" low="$2" high="$3" what="$4"
  [ "$length" -ge "$low" ] && [ "$length" -le "$high" ] || fail "$what lasted $length ms, expected $low to $high"
}

NEUTRAL="0000 0000000000000000 00000000 00000000"
# Holds the keys (xdotool names, together) for the given seconds and checks the state while held and
# that it ends with the release.
hold() {
  local keys="$1" seconds="$2" want="$3" what="$4"
  mark
  x xdotool keydown $keys
  expect_next "$want" "$what"
  sleep "$seconds"
  x xdotool keyup $keys
  expect_next "$NEUTRAL" "$what released"
}

in_state() {
  wait_log "INFO game: state $1\$" 15 || { fail "the title never reached state $1"; return 1; }
  note "state $1"
}

focus() {
  local i
  for i in $(seq 1 40); do
    x xdotool windowfocus "$WIN" >/dev/null 2>&1
    [ "$(x xdotool getwindowfocus 2>/dev/null)" = "$WIN" ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "could not give the window the focus"
}

kw_make_prefix
kw_start_display || exit 1

FOLDER="$(dirname "$KERBWICK")/pad-keys-tests/run-$$"
rm -rf "$FOLDER"
mkdir -p "$FOLDER"
cp "$KERBWICK" "$FOLDER/Kerbwick.exe"
cp "$XBE" "$FOLDER/keys.xbe"
cp "$STAND_IN" "$FOLDER/xinput1_4.dll"
: >"$FOLDER/xinput_script.txt"
printf 'fullscreen = 0\r\ncontrollers = shared\r\ncontroller_layout = modern\r\n' >"$FOLDER/Kerbwick.ini"
(cd "$FOLDER" && exec timeout -k 5 90 wine Kerbwick.exe keys.xbe >output.txt 2>&1 </dev/null) &
HOST_PID=$!

wait_log "\[game\] pads: begin ms" 30 || { fail "the title did not begin"; log; exit 1; }
find_x_window '^The Quimbles Kerbwick$' 100 0.05 || { fail "no X window titled 'The Quimbles Kerbwick'"; exit 1; }
grep -q "INFO controllers: using xinput1_4.dll" "$FOLDER/Kerbwick.log" || fail "the stand-in XInput was not taken"
focus

# A race: A and D steer (both together cancel), W accelerates (the game's A).
in_state 20 && {
  mark
  x xdotool keydown d
  expect_next "0000 0000000000000000 7fff0000 00000000" "D in a race"
  sleep 0.3
  x xdotool keydown a
  expect_next "$NEUTRAL" "A+D in a race"
  sleep 0.3
  x xdotool keyup d
  expect_next "0000 0000000000000000 80000000 00000000" "A alone in a race"
  sleep 0.3
  x xdotool keyup a
  expect_next "$NEUTRAL" "A released"
  hold w 0.3 "0000 ff00000000000000 00000000 00000000" "W in a race"
}

# The pause: Enter is A; a left click A and a right click B, for 0.12 s each.
in_state 40 && {
  hold Return 0.3 "0000 ff00000000000000 00000000 00000000" "Enter in the pause"
  x xdotool mousemove --window "$WIN" 300 200
  sleep 0.2
  mark
  x xdotool click 1
  expect_next "0000 ff00000000000000 00000000 00000000" "a left click in the pause" && {
    START="$AT"
    expect_next "$NEUTRAL" "the left click's end" && expect_length $((AT - START)) 100 250 "a left click"
  }
  mark
  x xdotool click 3
  expect_next "0000 00ff000000000000 00000000 00000000" "a right click" && {
    START="$AT"
    expect_next "$NEUTRAL" "the right click's end" && expect_length $((AT - START)) 100 250 "a right click"
  }
}

# The fly-by: Esc is START.
in_state 10 && hold Escape 0.3 "0010 0000000000000000 00000000 00000000" "Esc in the fly-by"

# A front-end menu (state 2).
in_state 2 && {
  while read -r key want; do
    hold "$key" 0.25 "$want 00000000 00000000" "$key in a menu"
  done <<'KEYS'
BackSpace 0000 000000ff00000000
Tab 0000 0000ff0000000000
space 0010 0000000000000000
Return 0010 0000000000000000
Escape 0000 00ff000000000000
Up 0001 0000000000000000
Down 0002 0000000000000000
Left 0004 0000000000000000
Right 0008 0000000000000000
KEYS

  note "Alt+Enter: the window's fullscreen switch, never Enter for the game"
  mark
  x xdotool keydown alt
  sleep 0.2
  x xdotool keydown Return
  wait_log "INFO window: fullscreen$" 5 || fail "Alt+Enter did not switch to fullscreen"
  sleep 0.3
  x xdotool keyup Return
  sleep 0.1
  x xdotool keyup alt
  sleep 0.3
  expect_still "Alt+Enter"
  focus
  x xdotool key alt+Return
  wait_log "INFO window: windowed$" 5 || fail "Alt+Enter did not switch back"
  focus
  mark

  note "a click is START here; the wheel pulses the D-pad"
  x xdotool mousemove --window "$WIN" 300 200
  sleep 0.2
  mark
  x xdotool click 1
  expect_next "0010 0000000000000000 00000000 00000000" "a left click in a menu" && {
    START="$AT"
    expect_next "$NEUTRAL" "the click's end" && expect_length $((AT - START)) 100 250 "a left click in a menu"
  }
  sleep 0.2
  mark
  x xdotool click 4 click 4
  expect_next "0001 0000000000000000 00000000 00000000" "the first wheel step up" && FIRST="$AT"
  expect_next "$NEUTRAL" "the first step's end" && expect_length $((AT - FIRST)) 70 200 "a wheel step"
  expect_next "0001 0000000000000000 00000000 00000000" "the second wheel step up" &&
    expect_length $((AT - FIRST)) 140 300 "the time between two wheel steps"
  expect_next "$NEUTRAL" "the second step's end"
  sleep 0.2
  mark
  x xdotool click 5
  expect_next "0002 0000000000000000 00000000 00000000" "a wheel step down"
  expect_next "$NEUTRAL" "the step down's end"
  sleep 0.3
  expect_still "after the wheel"

  note "the window behind: no keys"
  # Another Wine window in front: the keys reach Wine (GetAsyncKeyState sees them), not the game.
  timeout -k 5 60 wine notepad >/dev/null 2>&1 </dev/null &
  OTHER_PID=$!
  OTHER=""
  for i in $(seq 1 100); do
    OTHER="$(x xdotool search --name 'Notepad' 2>/dev/null | head -n 1)"
    [ -n "$OTHER" ] && break
    sleep 0.05
  done
  if [ -z "$OTHER" ]; then
    fail "Notepad's window did not come up"
  else
    x xdotool windowfocus "$OTHER" >/dev/null 2>&1
    sleep 0.5
    mark
    x xdotool keydown Up
    sleep 0.5
    x xdotool keyup Up
    x xdotool keydown d
    sleep 0.3
    x xdotool keyup d
    sleep 0.3
    expect_still "keys with the window behind"
  fi
  kill "$OTHER_PID" 2>/dev/null
  wait "$OTHER_PID" 2>/dev/null
  # Back in front by a click on it, as a player would; the click that activates does not count.
  x xdotool mousemove --window "$WIN" 300 200 click 1
  sleep 0.6
  expect_still "the click that brings the window to the front"
  hold Up 0.25 "0001 0000000000000000 00000000 00000000" "Up with the window in front again"
}

wait_log "\[game\] pads: done" 30 || fail "the title did not finish"
wait_log "\[game\] title: [0-9]+ checks, 0 failed" 10 || fail "the title's checks failed"
kill "$HOST_PID" 2>/dev/null
wait "$HOST_PID" 2>/dev/null
HOST_PID=""
if [ "$FAILURES" -ne 0 ]; then
  echo "---- Kerbwick.log"
  log
  echo "$FAILURES failed"
  exit 1
fi
note "passed"
