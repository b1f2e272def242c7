#!/usr/bin/env bash
# Configures and builds the Windows programs, the host (windows-x86) and the setup (windows-x64), and,
# with --native, the portable modules on Linux.
set -euo pipefail
cd "$(dirname "$0")/.."
presets=(windows-x86 windows-x64)
[ "${1:-}" = "--native" ] && presets+=(native)
for preset in "${presets[@]}"; do
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -- -k 0
done
