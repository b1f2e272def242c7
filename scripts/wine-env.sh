# Sourced by the project's scripts: the private Wine prefix, a scratch HOME and a display.
# Nothing here touches the user's own prefix, HOME or desktop.

KW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KW_WINE_ROOT="${KW_WINE_ROOT:-$KW_ROOT/build/wine}"
export WINEPREFIX="$KW_WINE_ROOT/prefix"
export HOME="$KW_WINE_ROOT/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko prompts, and no menu entries or file associations on the desktop.
# A test may add its own (KW_DLL_OVERRIDES): Wine takes them from the Unix side only, so a program's
# children never get overrides it sets for itself.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${KW_DLL_OVERRIDES:+;$KW_DLL_OVERRIDES}"
export WINEARCH=win64

KW_STARTED_PIDS=()

kw_make_prefix() {
  mkdir -p "$HOME"
  # Wine's sound driver would otherwise start a PulseAudio server of its own for the scratch HOME; a
  # sound test names its own server.
  if [ ! -f "$HOME/.config/pulse/client.conf" ]; then
    mkdir -p "$HOME/.config/pulse"
    echo "autospawn = no" >"$HOME/.config/pulse/client.conf"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "kerbwick: creating the private Wine prefix in $WINEPREFIX"
    timeout 180 wineboot -i </dev/null >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
  fi
}

# Keeps a working DISPLAY, or starts Xvfb at 1920x1080; with a size (e.g. 1920x1040) it always
# starts a display of that size. DISPLAY then points to it.
kw_start_display() {
  local size="${1:-}"
  if [ -z "$size" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n pid
  local holder
  for n in $(seq 90 250); do
    # A lock left by a server that died is stale: Xvfb takes such a number over itself.
    if [ -e "/tmp/.X$n-lock" ]; then
      holder=$(tr -dc '0-9' <"/tmp/.X$n-lock" 2>/dev/null || true)
      if [ -z "$holder" ] || kill -0 "$holder" 2>/dev/null; then continue; fi
    elif [ -e "/tmp/.X11-unix/X$n" ]; then
      continue
    fi
    Xvfb ":$n" -screen 0 "${size:-1920x1080}x24" -nolisten tcp >/dev/null 2>&1 </dev/null &
    pid=$!
    for _ in $(seq 1 50); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        KW_STARTED_PIDS+=("$pid")
        export DISPLAY=":$n"
        return 0
      fi
      # Another run took this number at the same moment: try the next one.
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
  done
  echo "kerbwick: could not start Xvfb" >&2
  return 1
}

kw_start_wineserver() {
  # A persistent wineserver makes every Wine start quick.
  wineserver -p >/dev/null 2>&1 </dev/null &
  KW_STARTED_PIDS+=($!)
  # The first program of a session starts Wine's background services, which keep the standard
  # output they inherit open for as long as they live: start them here, away from any test's pipes.
  timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

kw_stop_started() {
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  local pid
  for pid in "${KW_STARTED_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  KW_STARTED_PIDS=()
}
