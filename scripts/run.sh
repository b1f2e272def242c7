#!/usr/bin/env bash
# Installs what is missing, builds Kerbwick.exe and the test title, and runs the title in the host under Wine.
# Fails when the host fails --help or the test run, or writes no log; the log's path is printed either way.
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
cp "$bin/title/kerbwick-title.xbe" "$demo/"
# The host keeps the last run's log as Kerbwick-previous.log; one left here is not this run's.
rm -f "$demo/Kerbwick.log"
set +e
echo "== Kerbwick.exe --help"
timeout 60 wine "$demo/Kerbwick.exe" --help </dev/null
help=$?
echo "== Kerbwick.exe --seconds 3 kerbwick-title.xbe (the test title built from this tree stands in for the game)"
(cd "$demo" && timeout 60 wine "$demo/Kerbwick.exe" --seconds 3 kerbwick-title.xbe </dev/null >/dev/null)
code=$?
set -e
status=0
[ "$help" -eq 0 ] || { echo "kerbwick: --help ended with exit code $help"; status=1; }
[ "$code" -eq 0 ] || { echo "kerbwick: the test run ended with exit code $code (124: it did not end in time)"; status=1; }
if [ -f "$demo/Kerbwick.log" ]; then
  cat "$demo/Kerbwick.log"
else
  echo "kerbwick: the test run wrote no log"
  status=1
fi
echo "== exit code $code; the log is $demo/Kerbwick.log"
exit $status
