#!/usr/bin/env bash
# Maps a drive letter of the private Wine prefix to a scratch folder, for the tests that put the
# setup at a drive's root; with --remove, takes it away again.
#   map_test_drive.sh LETTER FOLDER | --remove LETTER FOLDER
set -eu
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
kw_make_prefix
if [ "$1" = --remove ]; then
  rm -f "$WINEPREFIX/dosdevices/$2:"
  rm -rf "$3"
  exit 0
fi
rm -rf "$2"
mkdir -p "$2"
ln -sfn "$2" "$WINEPREFIX/dosdevices/$1:"
