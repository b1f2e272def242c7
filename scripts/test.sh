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
# Under Wine on a loaded machine a test that waits on sound, windows or X input can miss its moment
# once; such a test gets a second run, and its first failure stays in the output.
ctest --preset windows-x86 -j "$jobs" --repeat until-pass:2 || status=1
ctest --preset windows-x64 -j "$jobs" --repeat until-pass:2 || status=1
exit $status
