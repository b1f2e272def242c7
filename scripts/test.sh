#!/usr/bin/env bash
# The whole test run: installs what is missing, builds, and runs every test, Windows ones under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh --native
source scripts/wine-env.sh
trap kw_stop_started EXIT
kw_make_prefix
kw_start_display
kw_start_wineserver
jobs="$(nproc)"
status=0
ctest --preset native -j "$jobs" || status=1
ctest --preset windows-x86 -j "$jobs" || status=1
ctest --preset windows-x64 -j "$jobs" || status=1
exit $status
