#!/usr/bin/env bash
# scripts/run.sh on a copy of itself in a scratch tree, with stand-ins for the build, Wine and the
# display: whatever the host answers, the script prints the log's path, and it fails when the host
# fails --help, fails the test run or writes no log.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
scripts="$here/../../scripts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

tree="$scratch/tree"
mkdir -p "$tree/scripts" "$tree/build/windows-x86/bin/title" "$scratch/bin" "$scratch/wine/prefix"
cp "$scripts/run.sh" "$scripts/wine-env.sh" "$tree/scripts/"
printf '#!/usr/bin/env bash\nexit 0\n' >"$tree/scripts/install-deps.sh"
printf '#!/usr/bin/env bash\nexit 0\n' >"$tree/scripts/build.sh"
touch "$tree/build/windows-x86/bin/Kerbwick.exe" "$tree/build/windows-x86/bin/title/kerbwick-title.xbe"
touch "$scratch/wine/prefix/system.reg"

# The host as Wine would run it: --help and the test run end with the codes the case asks for, and
# the test run writes the log in its folder unless told not to.
cat >"$scratch/bin/wine" <<'EOF'
#!/usr/bin/env bash
case "$*" in
  *--help*) echo "usage: Kerbwick"; exit "$FAKE_HELP_CODE" ;;
  *--seconds*)
    [ "$FAKE_LOG" = 1 ] && echo "[     0.001] INFO Kerbwick PC host 1.0 (build 114)" >Kerbwick.log
    exit "$FAKE_RUN_CODE" ;;
esac
exit 0
EOF
printf '#!/usr/bin/env bash\nexit 0\n' >"$scratch/bin/wineserver"
printf '#!/usr/bin/env bash\nexit 0\n' >"$scratch/bin/xdpyinfo"
chmod +x "$tree/scripts/"*.sh "$scratch/bin/"*

failures=0
# help code, run code, log written (1 or 0), whether run.sh must succeed
check_case() {
  local help="$1" run="$2" log="$3" succeeds="$4" status=0 output before="$failures"
  rm -f "$tree/build/demo/Kerbwick.log"
  output="$(PATH="$scratch/bin:$PATH" DISPLAY=:kerbwick KW_WINE_ROOT="$scratch/wine" FAKE_HELP_CODE="$help" \
    FAKE_RUN_CODE="$run" FAKE_LOG="$log" "$tree/scripts/run.sh" 2>&1)" || status=$?
  local what="--help $help, run $run, log $log"
  if [ "$succeeds" = 1 ] && [ "$status" -ne 0 ]; then
    echo "FAIL ($what): run.sh failed with $status"; failures=$((failures + 1))
  fi
  if [ "$succeeds" = 0 ] && [ "$status" -eq 0 ]; then
    echo "FAIL ($what): run.sh succeeded"; failures=$((failures + 1))
  fi
  if ! grep -qF "the log is $tree/build/demo/Kerbwick.log" <<<"$output"; then
    echo "FAIL ($what): the log's path was not printed"; failures=$((failures + 1))
  fi
  if [ "$log" = 1 ] && ! grep -qF "INFO Kerbwick PC host 1.0 (build 114)" <<<"$output"; then
    echo "FAIL ($what): the log was not printed"; failures=$((failures + 1))
  fi
  if [ "$failures" -ne "$before" ]; then echo "$output"; fi
}

check_case 0 0 1 1
check_case 1 0 1 0    # --help failed
check_case 0 3 1 0    # the test run crashed
check_case 0 124 1 0  # the test run did not end in time
check_case 0 0 0 0    # no log
# A log left by an earlier run is not this run's.
mkdir -p "$tree/build/demo"
echo "an old log" >"$tree/build/demo/Kerbwick.log"
status=0
PATH="$scratch/bin:$PATH" DISPLAY=:kerbwick KW_WINE_ROOT="$scratch/wine" FAKE_HELP_CODE=0 FAKE_RUN_CODE=0 FAKE_LOG=0 \
  "$tree/scripts/run.sh" >/dev/null 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL: an earlier run's log counted as this run's"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "run.sh: ok"
