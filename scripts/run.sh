#!/usr/bin/env bash
# Installs what is missing, builds Kerbwick.exe and the test title, and runs the title in the host under Wine.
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
cp "$bin/title/kerbwick-title.xbe" "$demo/"
echo "== Kerbwick.exe --seconds 3 kerbwick-title.xbe (the test title built from this tree stands in for the game)"
set +e
(cd "$demo" && timeout 60 wine "$demo/Kerbwick.exe" --seconds 3 kerbwick-title.xbe </dev/null >/dev/null)
code=$?
set -e
cat "$demo/Kerbwick.log"
echo "== exit code $code; the log is $demo/Kerbwick.log"
