#!/usr/bin/env bash
# The configure on copies of the tree: it stops with a clear message when GoogleTest's sources are
# missing, and it stops when a folder of the host or of the tests is renamed, rather than building
# and testing less than before.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

failures=0
# A fresh copy of the sources, the given folder renamed; then a native configure that must fail
# with the given words in its output.
expect_configure_failure() {
  local what="$1" renamed="$2" words="$3" status=0
  shift 3
  rm -rf "$scratch/tree" "$scratch/build"
  mkdir -p "$scratch/tree"
  cp -r "$root/CMakeLists.txt" "$root/CMakePresets.json" "$root/cmake" "$root/host" "$root/setup" "$root/tests" "$root/title" \
    "$root/bench" "$scratch/tree/"
  [ -z "$renamed" ] || mv "$scratch/tree/$renamed" "$scratch/tree/$renamed-renamed"
  cmake -S "$scratch/tree" -B "$scratch/build" -G Ninja "$@" >"$scratch/out" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "FAIL ($what): the configure succeeded"; failures=$((failures + 1)); return
  fi
  if ! grep -qF "$words" "$scratch/out"; then
    echo "FAIL ($what): the configure failed without saying \"$words\":"; cat "$scratch/out"
    failures=$((failures + 1))
  fi
}

expect_configure_failure "no GoogleTest" "" "./scripts/install-deps.sh" \
  -DKERBWICK_GOOGLETEST_SOURCE="$scratch/no-googletest"
expect_configure_failure "a test folder renamed" tests/kernel 'given source "kernel"'
expect_configure_failure "a host folder renamed" host/graphics/vr 'given source "graphics/vr"'
expect_configure_failure "the setup's tests renamed" tests/setup 'given source "setup"'

[ "$failures" -eq 0 ] || exit 1
echo "configure checks: ok"
