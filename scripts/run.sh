#!/usr/bin/env bash
# Installs what is missing, builds Kerbwick.exe and runs the host's main job under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
source scripts/wine-env.sh
trap kw_stop_started EXIT
kw_make_prefix
kw_start_display
kw_start_wineserver
bin="$PWD/build/windows-x86/bin"
demo="$PWD/build/demo"
mkdir -p "$demo"
cp "$bin/Kerbwick.exe" "$demo/"
echo "== Kerbwick.exe --help"
timeout 60 wine "$demo/Kerbwick.exe" --help </dev/null || true
echo "== Kerbwick.exe without the game's files (the error box is answered with OK, as a player would)"
timeout 60 wine "$bin/kwdismiss.exe" 15 </dev/null &
dismiss=$!
set +e
(cd "$demo" && timeout 60 wine "$demo/Kerbwick.exe" </dev/null)
code=$?
set -e
kill "$dismiss" 2>/dev/null || true
wait "$dismiss" 2>/dev/null || true
echo "== exit code $code; the log is $demo/Kerbwick.log"
