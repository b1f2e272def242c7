#!/usr/bin/env bash
# Configures and builds the Windows programs (and, with --native, the portable modules on Linux).
set -euo pipefail
cd "$(dirname "$0")/.."
presets=(windows-x86)
[ "${1:-}" = "--native" ] && presets+=(native)
for preset in "${presets[@]}"; do
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -- -k 0
done
