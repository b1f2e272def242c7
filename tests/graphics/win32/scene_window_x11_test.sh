#!/usr/bin/env bash
# The test title's scenes in the host's window under Xvfb: each image held for a while on screen,
# the window captured from outside (ImageMagick's import) again and again, and every dumped frame
# that shows an image found, twice its size and unsmoothed, in a capture (scene_window_check.py);
# then the run ends by itself, having presented every frame it dumped.
#   scene_window_x11_test.sh KERBWICK.exe TITLE.xbe PRESENTED FRAME...
set -u
HOST="$1"
XBE="$2"
PRESENTED="$3"
shift 3
FRAMES=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../support/x11_helpers.sh"

FAILURES=0
HOST_PID=""
FOLDER="$(dirname "$HOST")/window-tests/scenes-$$"

end_run_on_exit HOST_PID

rm -rf "$FOLDER"
mkdir -p "$FOLDER"
cp "$HOST" "$FOLDER/Kerbwick.exe"
cp "$XBE" "$FOLDER/default.xbe"
# The window at twice the picture, unsmoothed; the fog as the game's own.
printf 'aspect = 4:3\r\nfullscreen = 0\r\ndraw_distance = 1\r\n' >"$FOLDER/Kerbwick.ini"
(cd "$FOLDER" && exec timeout -k 5 90 wine Kerbwick.exe --dump 1 --seconds 20 default.xbe) \
  >"$FOLDER/output.txt" 2>&1 </dev/null &
HOST_PID=$!

find_x_window "^The Quimbles Kerbwick\$" 600 0.05 || { fail "no X window titled 'The Quimbles Kerbwick'"; log; exit 1; }
# Captures until the title is done and its last image has been held a while.
count=0
done_at=""
for i in $(seq 1 600); do
  count=$((count + 1))
  x import -window "$WIN" -depth 8 "rgb:$FOLDER/capture_$(printf %04u "$count").rgb" 2>/dev/null
  if [ -z "$done_at" ] && log | grep -qE "\[game\] scenes: done after"; then done_at=$i; fi
  [ -n "$done_at" ] && [ $((i - done_at)) -ge 4 ] && break
  sleep 0.25
done
[ -n "$done_at" ] || fail "the title never finished its scenes"
log | grep -q "FAILED" && fail "a probe failed in the title: $(log | grep FAILED | head -n 3)"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/scene_window_check.py" "$FOLDER" "${FRAMES[@]}" || fail "a dumped frame never showed"

# The run ends by itself, and no window of it is left for a later test to find.
if wait_process_end "$HOST_PID" 600 0.05; then
  wait "$HOST_PID"
  code=$?
  HOST_PID=""
  [ "$code" = 0 ] || fail "the host ended with $code"
  log | grep -qE "INFO test run finished after 20 seconds: the game presented $PRESENTED frames\.$" ||
    fail "no line of $PRESENTED frames presented: $(log | grep "test run finished")"
else
  fail "the host did not end after its 20 seconds"
fi

if [ "$FAILURES" -ne 0 ]; then
  echo "---- Kerbwick.log"
  log
  echo "$FAILURES failed"
  exit 1
fi
echo "scene window test passed"
exit 0
