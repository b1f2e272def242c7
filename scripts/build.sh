#!/usr/bin/env bash
# Configures and builds the Windows programs, the host (windows-x86) and the setup (windows-x64), and,
# with --native, the portable modules on Linux. After both Windows builds it packs the installer build,
# build/installer/Kerbwick-1.0-Setup.exe: the setup with the program appended as its ZIP payload.
set -euo pipefail
cd "$(dirname "$0")/.."
presets=(windows-x86 windows-x64)
[ "${1:-}" = "--native" ] && presets+=(native)
for preset in "${presets[@]}"; do
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -- -k 0
  if [ "$preset" = windows-x64 ]; then
    python3 tools/make_installer.py --setup build/windows-x64/bin/KerbwickSetup.exe \
      --host build/windows-x86/bin/Kerbwick.exe --out build/installer/Kerbwick-1.0-Setup.exe
  fi
done
