#!/usr/bin/env bash
# Unix symbolic links inside folders that the removal deletes, for the tests under Wine (which sees
# them as reparse points): each case's install folder has python/link and "Game Data/link" pointing
# to its own outside folder, which holds a sentinel file.
#   make_link_fixtures.sh FOLDER CASE...
set -eu
folder="$1"
shift
rm -rf "$folder"
for name in "$@"; do
  base="$folder/$name"
  mkdir -p "$base/install/python" "$base/install/Game Data" "$base/outside-python" "$base/outside-game"
  echo sentinel > "$base/outside-python/sentinel.txt"
  echo sentinel > "$base/outside-game/sentinel.txt"
  ln -s "$base/outside-python" "$base/install/python/link"
  ln -s "$base/outside-game" "$base/install/Game Data/link"
  # And a link that is itself the folder to delete.
  ln -s "$base/outside-python" "$base/install/python-itself"
done
