#!/usr/bin/env bash
# --dump-textures through the test title's frames in the host under Wine, read back by Pillow.
#   texture_dump_title_test.sh KERBWICK.exe TITLE.xbe
# The run is bounded by the host's own --seconds and by wine-run.sh's limit.
set -u
EXE="$1"
XBE="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$HERE/../../.."
mkdir -p /tmp/kerbwick-tests
SCRATCH="$(mktemp -d /tmp/kerbwick-tests/texture-dump-XXXXXX)"
cp "$EXE" "$XBE" "$SCRATCH/"
printf 'fps_limit = 0\r\n' > "$SCRATCH/Kerbwick.ini"
cd "$SCRATCH"
KW_RUN_SECONDS=120 bash "$ROOT/scripts/wine-run.sh" Kerbwick.exe --seconds 6 --dump-textures dump "$(basename "$XBE")" \
  >"$SCRATCH/wine.out" 2>&1
status=$?
if ! grep -q "render: prepared 3 textures" "$SCRATCH/Kerbwick.log" 2>/dev/null; then
  echo "texture dump: the host (exit $status) did not prepare the title's textures; kept $SCRATCH"
  exit 1
fi
if /usr/bin/python3 "$HERE/texture_dump_check.py" "$SCRATCH"; then
  rm -rf "$SCRATCH"
else
  echo "kept the test's folder: $SCRATCH"
  exit 1
fi
