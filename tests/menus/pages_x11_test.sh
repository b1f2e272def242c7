#!/usr/bin/env bash
# The Cheats page as a player drives it: the pages probe (built like Kerbwick.exe) opens its window and
# the page and reads port 0 as the game does, while real X keys (xdotool) or our stand-in XInput's
# script press on it. Down, then Enter (or A) ticks Night, Esc (or B) closes the page; Kerbwick.ini
# then holds "cheats = night" and the game's sound function, a recorder in the probe, heard move,
# accept and back. With the pad, A is held as the page opens and must choose nothing.
#   pages_x11_test.sh PAGES_PROBE.exe XINPUT_STAND_IN.dll keys|pad
# It runs alone on the shared display (RUN_SERIAL): another program's window would take the focus.
set -u
PROBE="$1"
STAND_IN="$2"
SCENARIO="$3"
export KW_DLL_OVERRIDES="xinput1_4=n"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11_helpers.sh"

FAILURES=0
PROBE_PID=""
FOLDER=""
WIN=""

note() { echo "pages test ($SCENARIO): $*"; }

end_run_on_exit PROBE_PID

# A whole log line after its time stamp.
expect_line() { log | grep -qE "^\[ *[0-9.]+\] $1\$" || fail "no line '$1' in the log"; }
# A key held long enough for the probe's reads (a tap lasts a few ms).
press() {
  x xdotool keydown "$1"
  sleep 0.25
  x xdotool keyup "$1"
  sleep 0.25
}

kw_make_prefix
kw_start_display || exit 1

FOLDER="$(dirname "$PROBE")/pages-tests/run-$SCENARIO-$$"
rm -rf "$FOLDER"
mkdir -p "$FOLDER"
cp "$PROBE" "$FOLDER/Kerbwick.exe"
cp "$STAND_IN" "$FOLDER/xinput1_4.dll"
if [ "$SCENARIO" = pad ]; then
  # USER MS BUTTONS LT RT LX LY RX RY: A held from the first read, then Down, A and B, each released.
  printf '%s\n' "0 0 1000 0 0 0 0 0 0" "0 1500 0000 0 0 0 0 0 0" "0 2000 0002 0 0 0 0 0 0" \
    "0 2300 0000 0 0 0 0 0 0" "0 2600 1000 0 0 0 0 0 0" "0 2900 0000 0 0 0 0 0 0" \
    "0 3200 2000 0 0 0 0 0 0" "0 3500 0000 0 0 0 0 0 0" >"$FOLDER/xinput_script.txt"
else
  : >"$FOLDER/xinput_script.txt"
fi
printf 'fullscreen = 0\r\nprofiles = off\r\ncheats = none\r\n' >"$FOLDER/Kerbwick.ini"
(cd "$FOLDER" && exec timeout -k 5 90 wine Kerbwick.exe >output.txt 2>&1 </dev/null) &
PROBE_PID=$!

wait_log "INFO probe: ready" 30 || { fail "the probe did not open the page"; log; exit 1; }
if [ "$SCENARIO" = keys ]; then
  find_x_window '^The Quimbles Kerbwick \(pages\)$' 100 0.05 || { fail "no window of the probe"; exit 1; }
  focus_x_window 40 || fail "could not give the window the focus"
  sleep 0.3
  press Down
  press Return
  press Escape
fi
wait_process_end "$PROBE_PID" 300 0.1 || fail "the probe did not end"
wait "$PROBE_PID"
status=$?
PROBE_PID=""
[ "$status" -eq 0 ] || fail "the probe ended with $status"

expect_line "INFO cheats: the page"
expect_line "INFO cheats: Night on"
expect_line "INFO cheats: the page is closed \(cheats on\)"
expect_line "INFO probe: ticked night"
# The game's sound function heard the move, the accept and the back, and nothing else.
expect_line "INFO probe: sounds 1 0 8"
log | grep -q "the game saw the pad" && fail "the game saw the pad while the page had it"
log | grep -q "Free Drive" && fail "a press held as the page opened chose a row"
tr -d '\r' <"$FOLDER/Kerbwick.ini" | grep -qx 'cheats = night' || fail "Kerbwick.ini does not hold 'cheats = night'"
if [ "$FAILURES" -ne 0 ]; then
  echo "---- Kerbwick.log"
  log
  echo "---- Kerbwick.ini"
  cat "$FOLDER/Kerbwick.ini"
  echo "$FAILURES failed"
  exit 1
fi
note "passed"
