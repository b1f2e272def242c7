#!/usr/bin/env bash
# ListFolder on names that Windows gives as more than a FolderEntry's 255 bytes of UTF-8: a Linux
# name of 100 bytes that are no UTF-8 reaches Windows as 100 replacement characters (300 bytes),
# which no Windows program can create itself. The name must come back cut at a character, not empty.
#   listing_test.sh PROBE.exe
set -u
PROBE="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/wine-env.sh"
kw_make_prefix
folder="$(mktemp -d "$KW_WINE_ROOT/listing-XXXXXX")"
trap 'rm -rf "$folder"' EXIT
python3 - "$folder" <<'PY'
import os, sys
folder = sys.argv[1].encode()
for name in (b"\xff" * 100, "\u20ac".encode() * 80, b"plain.txt"):
    os.close(os.open(folder + b"/" + name, os.O_CREAT | os.O_WRONLY))
PY
expected="$(printf '%s\n' "$(printf 'efbfbd%.0s' $(seq 85))" "$(printf 'e282ac%.0s' $(seq 80))" \
  "$(printf 'plain.txt' | od -An -tx1 | tr -d ' \n')" | sort)"
got="$(timeout -k 10 60 wine "$PROBE" list "$(winepath -w "$folder")" </dev/null 2>/dev/null | tr -d '\r' |
  grep -E '^[0-9a-f]*$' | sort)"
if [ "$got" != "$expected" ]; then
  echo "FAILED: the listing gave"
  echo "$got"
  echo "instead of"
  echo "$expected"
  exit 1
fi
echo "listing test: passed"
