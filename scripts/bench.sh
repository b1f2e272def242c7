#!/usr/bin/env bash
# Builds the benchmarks natively without sanitizers (build/bench) and prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
[ -f build/bench/build.ninja ] || cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target recording_bench
exec build/bench/bin/recording_bench "$@"
