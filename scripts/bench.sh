#!/usr/bin/env bash
# Prints the benchmark figures. First the portable modules', built natively without sanitizers
# (build/bench; Google Benchmark's own options pass through), then the Windows programs that need
# the real global lock (build/windows-x86/bin/*_bench.exe) and the setup's program copy
# (build/windows-x64/bin/copy_bench.exe), under Wine. Nothing here is a test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
[ -f build/bench/build.ninja ] || cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target recording_bench overlay_bench hd_index_bench texture_decode_bench vertex_jobs_bench fixed_function_bench vertex_program_bench mixer_bench zip_bench text_bench pages_bench raster_bench frame_end_bench
build/bench/bin/recording_bench "$@"
build/bench/bin/overlay_bench "$@"
build/bench/bin/hd_index_bench "$@"
build/bench/bin/texture_decode_bench "$@"
build/bench/bin/vertex_jobs_bench "$@"
build/bench/bin/fixed_function_bench "$@"
build/bench/bin/vertex_program_bench "$@"
build/bench/bin/mixer_bench "$@"
build/bench/bin/text_bench "$@"
build/bench/bin/pages_bench "$@"
build/bench/bin/frame_end_bench "$@"
build/bench/bin/raster_bench
# The setup's ZIP reader beside Info-ZIP's unzip, on a wheel-like archive made once.
mkdir -p build/bench/zip
[ -f build/bench/zip/wheel.zip ] || python3 bench/setup/zip/make_wheel_like.py build/bench/zip/wheel.zip
build/bench/bin/zip_bench build/bench/zip/wheel.zip build/bench/zip/unpacked
# A full set of the host's pictures and HD packs for the start-up's reading, made once.
[ -f build/bench/pictures/expect.txt ] || python3 bench/graphics/overlay/make_picture_set.py build/bench/pictures
./scripts/build.sh
source scripts/wine-env.sh
trap kw_stop_started EXIT
kw_make_prefix
kw_start_display
kw_start_wineserver
for bench in build/windows-x86/bin/*_bench.exe; do
  [ "$(basename "$bench")" = picture_load_bench.exe ] && continue
  echo "== $(basename "$bench")"
  timeout -k 10 120 wine "$bench" </dev/null
done
# The start-up's pictures (LoadHostPictures) on the set made above, beside plain ReadFile.
echo "== picture_load_bench.exe"
timeout -k 10 300 wine build/windows-x86/bin/picture_load_bench.exe "Z:$PWD/build/bench/pictures" </dev/null

# The typical game frame through the render thread's bands beside Wine's Direct3D 9 on llvmpipe.
echo "== frame_bench.sh"
bash bench/graphics/software/frame_bench.sh build/windows-x86/bin
# The vertex stage's ring again, its draws placed for the graphics card.
echo "== vertex_processing_bench.exe --gpu-placement"
timeout -k 10 120 wine build/windows-x86/bin/vertex_processing_bench.exe --gpu-placement </dev/null
# The setup's program copy (windows-x64) on the same wheel-like archive.
echo "== copy_bench.exe"
timeout -k 10 600 wine build/windows-x64/bin/copy_bench.exe "Z:$PWD/build/bench/zip/wheel.zip" \
  'C:\kerbwick-copy-bench' </dev/null
# The setup's HTTPS client (windows-x64) on a 100 MB body from a loopback server.
echo "== https_bench.exe"
bash bench/setup/https/https_bench.sh "$PWD/build/windows-x64/bin" "$PWD/build/bench/https"
