#!/usr/bin/env bash
# The system-header check: a fixture tree with one misplaced include must fail on exactly that line,
# and the real tree must pass.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../../scripts/check-system-headers.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/host/kernel" "$scratch/host/runtime/win32" "$scratch/host/graphics/d3d9"
printf '#pragma once\n#include <stdint.h>\n' >"$scratch/host/kernel/objects.h"
printf '#include "objects.h"\n#include "runtime/win32/wide.h"\n#include <atomic>\n#include <windows.h>\n' \
  >"$scratch/host/kernel/objects.cpp"
printf '#include "mmsystem.h"\n' >"$scratch/host/kernel/sound.cpp"
printf '#include <windows.h>\n#include <shlobj.h>\n' >"$scratch/host/runtime/win32/wide.h"
printf '#include <d3d9.h>\n' >"$scratch/host/graphics/d3d9/device.cpp"

if "$check" "$scratch" 2>"$scratch/out"; then
  echo "FAIL: a misplaced include passed"; exit 1
fi
expected=$'host/kernel/objects.cpp:4: system header <windows.h> outside a win32/ folder\nhost/kernel/sound.cpp:1: system header <mmsystem.h> outside a win32/ folder'
if [ "$(sort "$scratch/out")" != "$expected" ]; then
  echo "FAIL: the check reported:"; cat "$scratch/out"; exit 1
fi

"$check" || { echo "FAIL: the tree includes a system header outside win32/"; exit 1; }
echo "system header check: ok"
