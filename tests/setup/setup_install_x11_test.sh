#!/usr/bin/env bash
# An installer build run as a player runs it: a fixture installer whose payload holds sub-folders, an
# empty folder, names that reach out of the folder ("../escape.txt", "C:/x.txt", "/abs.txt") and names
# that open devices ("NUL", "aux.py"), started with --target and a valid source word, Install clicked
# from X. An installer build opens page 5 and leaves the source word alone, so Install is offered here
# because the target holds the game already (an update of the program). The files written must equal `unzip -p`, installed_files.txt list exactly them in directory order,
# nothing appear beside the folder, `wine reg query` show the nine values, and the game's install
# start after the copy.
#   setup_install_x11_test.sh KerbwickSetup.exe setup_page_render SCRATCH
set -u
SETUP="$1"
RENDER="$2"
ROOT="$3"
if [ ! -x "$RENDER" ]; then
  echo "skipped: no $RENDER (the native preset builds it: scripts/build.sh builds every preset)"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"

KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TheQuimblesKerbwickPC'
FAILURES=0
SETUP_PID=""
fail() {
  echo "FAILED: $*"
  FAILURES=$((FAILURES + 1))
}
x() { timeout 10 "$@"; }
cleanup() {
  local status=$?
  if [ -n "$SETUP_PID" ]; then kill "$SETUP_PID" 2>/dev/null; wait "$SETUP_PID" 2>/dev/null; fi
  timeout 30 wine reg delete "$KEY" /f >/dev/null 2>&1
  if [ "$status" -eq 0 ]; then rm -rf "$ROOT"; else echo "kept the test's folders: $ROOT"; fi
  local pid
  for pid in "${KW_STARTED_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
}
trap cleanup EXIT

kw_make_prefix
kw_start_display || exit 1
S=1.3
rm -rf "$ROOT"
PLACE="$ROOT/place"
TARGET="$PLACE/Kerbwick"
SOURCE="$ROOT/source"
mkdir -p "$PLACE" "$SOURCE"
printf XBEH >"$SOURCE/default.xbe"
printf 'left alone\n' >"$PLACE/sentinel.txt"
mkdir -p "$TARGET/Game Data"
printf XBEH >"$TARGET/Game Data/default.xbe"
touch -d '2020-01-01 00:00:00' "$PLACE/sentinel.txt"
DRIVE_C="$WINEPREFIX/drive_c"
for outside in "$PLACE/escape.txt" "$ROOT/escape.txt" "$DRIVE_C/x.txt" /abs.txt; do
  [ -e "$outside" ] && { fail "$outside is there before the test"; exit 1; }
done
timeout 30 wine reg delete "$KEY" /f >/dev/null 2>&1

# The installer: this build's setup with the payload appended, and the names the copy must write.
python3 - "$SETUP" "$ROOT/Kerbwick-1.0-Setup.exe" "$ROOT/expected.txt" <<'PY' || { fail "the installer could not be made"; exit 1; }
import random, sys, zipfile
setup, installer, expected = sys.argv[1:4]
r = random.Random(36)
entries = [
    ("Kerbwick.exe", r.randbytes(70000), zipfile.ZIP_DEFLATED),
    ("KerbwickSetup.exe", r.randbytes(3000), zipfile.ZIP_STORED),
    ("setup/", None, 0),
    ("setup/kwsetup.py", b"print('kerbwick')\n" * 400, zipfile.ZIP_DEFLATED),
    ("data/sub/deep/leaf.bin", r.randbytes(5000), zipfile.ZIP_STORED),
    ("data/sub/words.txt", b"quimbles kerbwick " * 3000, zipfile.ZIP_DEFLATED),
    ("data/empty.txt", b"", zipfile.ZIP_STORED),
    ("empty/", None, 0),
    ("../escape.txt", b"escaped", zipfile.ZIP_STORED),
    ("C:/x.txt", b"drive", zipfile.ZIP_STORED),
    ("/abs.txt", b"absolute", zipfile.ZIP_STORED),
    ("NUL", b"device", zipfile.ZIP_STORED),
    ("aux.py", b"device too", zipfile.ZIP_STORED),
    ("last.txt", b"the last one\n", zipfile.ZIP_DEFLATED),
]
with open(setup, "rb") as f:
    data = f.read()
with open(installer, "wb") as f:
    f.write(data)
with zipfile.ZipFile(installer, "a") as z:
    for name, body, method in entries:
        info = zipfile.ZipInfo(name)
        info.compress_type = method
        if body is None:
            info.external_attr = 0o40755 << 16 | 0x10
            body = b""
        z.writestr(info, body)
with zipfile.ZipFile(installer) as z:
    names = [i.orig_filename for i in z.infolist()]
    assert names == [e[0] for e in entries], names
    total = sum(i.file_size for i in z.infolist())
written = [n for n, b, m in entries if b is not None and n not in ("../escape.txt", "C:/x.txt", "/abs.txt", "NUL", "aux.py")]
with open(expected, "w") as f:
    f.write("total %d\n" % total)
    for n in written:
        f.write("file %s\n" % n)
PY
TOTAL="$(awk '$1 == "total" {print $2}' "$ROOT/expected.txt")"
LAST="$(awk '$1 == "file" {n = $2} END {print n}' "$ROOT/expected.txt")"

echo "setup install: Install clicked on page 5"
W_TARGET="$(winepath -w "$TARGET" 2>/dev/null)"
W_SOURCE="$(winepath -w "$SOURCE" 2>/dev/null)"
x xdotool mousemove 1 1
(cd "$ROOT" && exec timeout -k 5 90 wine "$ROOT/Kerbwick-1.0-Setup.exe" --target "$W_TARGET" "$W_SOURCE" \
  </dev/null >"$ROOT/output.txt" 2>&1) &
SETUP_PID=$!
WIN=""
for i in $(seq 1 300); do
  WIN="$(x xdotool search --name '^The Quimbles Kerbwick - PC Setup$' 2>/dev/null | head -n 1)"
  [ -n "$WIN" ] && break
  sleep 0.1
done
[ -n "$WIN" ] || { fail "no X window titled 'The Quimbles Kerbwick - PC Setup'"; exit 1; }
sleep 1
# Install, the first button of page 5's bottom row.
read -r cx cy <<<"$(awk -v s=$S 'BEGIN {printf "%d %d", 280 * s, 452 * s}')"
x xdotool mousemove --window "$WIN" "$cx" "$cy" click 1
x xdotool mousemove 1 1
for i in $(seq 1 100); do
  [ -f "$TARGET/setup/installed_files.txt" ] && break
  sleep 0.1
done
[ -f "$TARGET/setup/installed_files.txt" ] || fail "no installed_files.txt after the click"
sleep 1

# Then the game's install starts from the source (MsgProgramCopied): it prepares Python first, which
# the test build fetches from localhost, where nothing serves now; so it ends on page 4 and logs why.
for i in $(seq 1 100); do
  grep -q "Python could not be prepared: Python could not be downloaded from localhost." "$ROOT/KerbwickSetup.log" \
    2>/dev/null && break
  sleep 0.1
done
grep -q "Python could not be prepared: Python could not be downloaded from localhost." "$ROOT/KerbwickSetup.log" \
  2>/dev/null || fail "the install after the copy did not start: $(cat "$ROOT/KerbwickSetup.log" 2>/dev/null)"
kill -0 "$SETUP_PID" 2>/dev/null || fail "the setup ended after the copy"
kill "$SETUP_PID" 2>/dev/null
wait "$SETUP_PID" 2>/dev/null
SETUP_PID=""

# The files against unzip's reading of the same installer, and nothing else in the folder.
want_tree="$( (echo setup/installed_files.txt; echo KerbwickSetup.log; echo 'Game Data/default.xbe'; awk '$1 == "file" {print $2}' "$ROOT/expected.txt") | sort)"
got_tree="$(cd "$TARGET" && find . -type f | sed 's|^\./||' | sort)"
# The setup's log goes to its working folder, the installer's own; allowed in the folder, not required.
got_tree_all="$( (echo "$got_tree"; echo KerbwickSetup.log) | sort -u)"
[ "$got_tree_all" = "$want_tree" ] || fail "the folder's files: $(echo $got_tree) instead of $(echo $want_tree)"
[ -d "$TARGET/empty" ] || fail "the empty folder entry was not made"
[ -d "$TARGET/data/sub/deep" ] || fail "data/sub/deep was not made"
while read -r kind name; do
  [ "$kind" = file ] || continue
  if ! cmp -s <(unzip -p "$ROOT/Kerbwick-1.0-Setup.exe" "$name" 2>/dev/null) "$TARGET/$name"; then
    fail "$name differs from unzip -p"
  fi
done <"$ROOT/expected.txt"
want_list="$(awk '$1 == "file" {print $2}' "$ROOT/expected.txt")"
if [ "$(cat "$TARGET/setup/installed_files.txt" 2>/dev/null)" != "$want_list" ] ||
  [ "$(tail -c 1 "$TARGET/setup/installed_files.txt" | od -An -c | tr -d ' ')" != '\n' ]; then
  fail "installed_files.txt: $(od -c "$TARGET/setup/installed_files.txt" 2>/dev/null | head -5)"
fi
grep -q $'\r' "$TARGET/setup/installed_files.txt" && fail "installed_files.txt has carriage returns"

# Nothing beside the folder.
for outside in "$PLACE/escape.txt" "$ROOT/escape.txt" "$DRIVE_C/x.txt" /abs.txt "$PLACE/NUL" "$PLACE/aux.py"; do
  [ -e "$outside" ] && fail "$outside was written"
done
[ "$(ls -A "$PLACE")" = "$(printf 'Kerbwick\nsentinel.txt')" ] || fail "beside the folder: $(ls -A "$PLACE")"
[ "$(cat "$TARGET/Game Data/default.xbe")" = XBEH ] || fail "the game's file in the folder changed"
[ "$(cat "$PLACE/sentinel.txt")" = "left alone" ] || fail "the sentinel beside the folder changed"
[ "$(stat -c %Y "$PLACE/sentinel.txt")" = "$(date -d '2020-01-01 00:00:00' +%s)" ] || fail "the sentinel was touched"

# The uninstall entry as reg.exe reads it.
query="$(timeout 30 wine reg query "$KEY" 2>/dev/null | tr -d '\r')"
value_type() { awk -v n="$1" '$1 == n {print $2}' <<<"$query"; }
expect_value() {
  local name="$1" type="$2" want="$3" got
  got="$(awk -v n="$name" '$1 == n {line = $0; sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]*/, "", line); print line}' <<<"$query")"
  [ "$(value_type "$name")" = "$type" ] || fail "$name is of type '$(value_type "$name")', expected $type"
  [ "$got" = "$want" ] || fail "$name is '$got', expected '$want'"
}
count="$(grep -cE '^\s+\S+\s+REG_' <<<"$query")"
[ "$count" = 9 ] || fail "the key holds $count values, expected 9: $query"
display="$(awk '$1 == "DisplayName" {line = $0; sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]*/, "", line); print line}' <<<"$query")"
[[ "$display" == "The Quimbles Kerbwick ("*")" ]] || fail "DisplayName is '$display'"
[ "$(value_type DisplayName)" = REG_SZ ] || fail "DisplayName is not REG_SZ"
expect_value DisplayVersion REG_SZ "1.0"
expect_value Publisher REG_SZ "Zephrane"
expect_value InstallLocation REG_SZ "$W_TARGET"
expect_value UninstallString REG_SZ "\"$W_TARGET\\KerbwickSetup.exe\" --uninstall"
expect_value DisplayIcon REG_SZ "$W_TARGET\\Kerbwick.exe"
expect_value NoModify REG_DWORD 0x1
expect_value NoRepair REG_DWORD 0x1
expect_value EstimatedSize REG_DWORD "$(printf '0x%x' $((TOTAL / 1024)))"

if [ "$FAILURES" -ne 0 ]; then
  echo "setup install: $FAILURES failed"
  exit 1
fi
echo "setup install: all passed"
