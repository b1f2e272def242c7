# Shell helpers of the tests that run Wine programs under Xvfb and watch them from outside; sourced
# after scripts/wine-env.sh. A script using fail sets FAILURES=0 first.

fail() {
  echo "FAILED: $*"
  FAILURES=$((FAILURES + 1))
}
# Every X tool bounded: a stuck display must not hang the test.
x() { timeout 10 "$@"; }

# Only what this test started: the shared display and wineserver stay.
kill_started_pids() {
  local pid
  for pid in "${KW_STARTED_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
}

# find_x_window NAME TRIES PAUSE: the first X window whose name matches NAME (xdotool's regex) into
# WIN, looking TRIES times PAUSE seconds apart; 1 when none came.
find_x_window() {
  local name="$1" tries="$2" pause="$3" i
  WIN=""
  for i in $(seq 1 "$tries"); do
    WIN="$(x xdotool search --name "$name" 2>/dev/null | head -n 1)"
    [ -n "$WIN" ] && return 0
    sleep "$pause"
  done
  return 1
}

# focus_x_window TRIES: gives WIN the X focus, checking 0.1 s after each try; 1 when it never took.
focus_x_window() {
  local i
  for i in $(seq 1 "$1"); do
    x xdotool windowfocus "$WIN" >/dev/null 2>&1
    sleep 0.1
    [ "$(x xdotool getwindowfocus 2>/dev/null)" = "$WIN" ] && return 0
  done
  return 1
}

# wait_process_end PID TRIES PAUSE: until the process is gone, checking TRIES times PAUSE seconds
# apart; 1 when it still runs.
wait_process_end() {
  local pid="$1" tries="$2" pause="$3" i
  for i in $(seq 1 "$tries"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep "$pause"
  done
  ! kill -0 "$pid" 2>/dev/null
}

# use_private_prefix NAME: a prefix of the test's own, $KW_WINE_ROOT/NAME-PID (hard links of the
# shared one), in PRIVATE_PREFIX and WINEPREFIX, for a test that needs its own wineserver (another
# screen size) or its own registry (Windows' default sound device); the caller's cleanup removes it.
use_private_prefix() {
  kw_make_prefix
  PRIVATE_PREFIX="$KW_WINE_ROOT/$1-$$"
  rm -rf "$PRIVATE_PREFIX"
  # Other tests make and remove scratch folders in the prefix meanwhile: a file that vanishes during
  # the copy is no loss, as long as the prefix itself came across.
  cp -al "$WINEPREFIX" "$PRIVATE_PREFIX" 2>/dev/null || true
  [ -f "$PRIVATE_PREFIX/system.reg" ] && [ -d "$PRIVATE_PREFIX/drive_c/windows/system32" ] ||
    { echo "could not copy the prefix"; exit 1; }
  local registry
  for registry in system.reg user.reg userdef.reg; do
    cp --remove-destination "$WINEPREFIX/$registry" "$PRIVATE_PREFIX/$registry"
  done
  rm -f "$PRIVATE_PREFIX/wineserver"
  export WINEPREFIX="$PRIVATE_PREFIX"
}

# stop_pid PID: ends and reaps a program this test started; nothing when PID is empty.
stop_pid() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# drop_folder STATUS FOLDER WHAT: the folder goes when the test passed (STATUS 0) and stays for a
# look when it failed ("kept the WHAT: FOLDER"); nothing when FOLDER is empty.
drop_folder() {
  [ -n "$2" ] || return 0
  if [ "$1" -eq 0 ]; then rm -rf "$2"; else echo "kept the $3: $2"; fi
}

# end_run_on_exit PID_VARIABLE...: when the script ends (its EXIT trap), the programs whose PIDs
# those variables then hold are stopped, FOLDER goes as drop_folder has it ("run's folder") and
# every helper the test started ends.
end_run_on_exit() {
  RUN_PID_VARIABLES=("$@")
  trap end_run EXIT
}
end_run() {
  local status=$? name
  for name in "${RUN_PID_VARIABLES[@]}"; do stop_pid "${!name}"; done
  drop_folder "$status" "$FOLDER" "run's folder"
  kill_started_pids
}

# The log of a run whose program folder is FOLDER, and waits on it.
log() { cat "$FOLDER/Kerbwick.log" 2>/dev/null; }
# wait_log PATTERN [SECONDS]: until the log holds a line matching PATTERN (grep -E), at most SECONDS
# (10); 1 when none came.
wait_log() {
  local pattern="$1" seconds="${2:-10}" i
  for i in $(seq 1 $((seconds * 20))); do
    log | grep -qE "$pattern" && return 0
    sleep 0.05
  done
  return 1
}
expect_log() { wait_log "$1" "${2:-10}" || fail "no log line matching '$1'"; }
count_log() { log | grep -cE "$1"; }
