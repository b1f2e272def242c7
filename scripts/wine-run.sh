#!/usr/bin/env bash
# Runs one Windows program under the project's private Wine prefix, bounded in time, with standard
# input closed. CTest uses it as the emulator for every Windows test program.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
kw_make_prefix
exec timeout -k 10 "${KW_RUN_SECONDS:-280}" wine "$@" </dev/null
