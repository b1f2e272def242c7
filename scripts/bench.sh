#!/usr/bin/env bash
# Builds the Windows programs and prints the benchmark figures (ns per operation). They need the real
# global lock, so they run under Wine; nothing here is a test and nothing is asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
source scripts/wine-env.sh
trap kw_stop_started EXIT
kw_make_prefix
kw_start_wineserver
for bench in build/windows-x86/bin/*_bench.exe; do
  echo "== $(basename "$bench")"
  timeout -k 10 120 wine "$bench" </dev/null
done
