#!/usr/bin/env bash
# The typical game frame on the software renderer (1, 2, 4 and 8 bands) and on Wine's Direct3D 9
# over llvmpipe (LP_NUM_THREADS 1 and 8) in the same run, with the goals beside the figures. Needs
# the Wine prefix, a wineserver and an X display (scripts/bench.sh starts them).
# Usage: frame_bench.sh BIN_DIR [ROUNDS]   (ROUNDS runs of each, their medians printed; default 3)
set -euo pipefail
bin="$1"
rounds="${2:-3}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
for round in $(seq "$rounds"); do
  for bands in 1 2 4 8; do
    timeout -k 10 180 wine "$bin/frame_bench_software.exe" "$bands" </dev/null | grep '^frame ' >>"$out" ||
      echo "frame_bench_software.exe $bands failed" >&2
  done
  # The four-lane SSE2 spans beside the eight-lane AVX2 ones (the same path where AVX2 is missing).
  for bands in 1 8; do
    timeout -k 10 180 wine "$bin/frame_bench_software.exe" "$bands" sse2 </dev/null | grep '^frame ' >>"$out" ||
      echo "frame_bench_software.exe $bands sse2 failed" >&2
  done
  for threads in 1 8; do
    LP_NUM_THREADS=$threads timeout -k 10 300 wine "$bin/frame_bench_d3d9.exe" </dev/null | grep '^frame ' >>"$out" ||
      echo "frame_bench_d3d9.exe (LP_NUM_THREADS=$threads) failed" >&2
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
# Medians per renderer, threads and size; Direct3D 9's pixels are the software renderer's count.
awk -v rounds="$rounds" '
  { key = $2 " " $3 " " $4; n[key]++; ms[key, n[key]] = $5; if ($2 ~ /^software/) pixels[$4] = $8 }
  function median(key,   i, j, t, a, c) {
    c = n[key]
    for (i = 1; i <= c; i++) a[i] = ms[key, i]
    for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return c % 2 ? a[(c + 1) / 2] : (a[c / 2] + a[c / 2 + 1]) / 2
  }
  function row(size, renderer, threads, label,   key, m) {
    key = renderer " " threads " " size
    if (!(key in n)) return 0
    m = median(key)
    printf "%-10s %-26s %10.2f %11.1f %13.0f\n", size, label, m, pixels[size] / m / 1000, 3048 / m * 1000
    return m
  }
  END {
    split("640x480 1920x1080", sizes, " ")
    product = ("software-avx2 1 640x480" in n) ? "software-avx2" : "software-sse2"
    printf "typical frame: 3000 textured (256x256 bilinear), blended, depth-tested triangles at 2.5x overdraw + 24 HUD quads; median of %d runs\n", rounds
    printf "%-10s %-26s %10s %11s %13s\n", "size", "renderer", "ms/frame", "Mpixels/s", "triangles/s"
    for (s = 1; s <= 2; s++) {
      size = sizes[s]
      for (b = 1; b <= 8; b *= 2) m[size, b] = row(size, product, b, "software, " b " band" (b > 1 ? "s" : "") (product ~ /avx2/ ? " (avx2)" : " (sse2)"))
      if (product ~ /avx2/) for (b = 1; b <= 8; b *= 8) sse[size, b] = row(size, "software-sse2", b, "software, " b " band" (b > 1 ? "s" : "") " (sse2)")
      for (t = 1; t <= 8; t += 7) d[size, t] = row(size, "d3d9", t, "Direct3D 9, llvmpipe " t)
    }
    print "goals:"
    printf "  1080p on 8 bands under 16.7 ms: %.2f ms\n", m["1920x1080", 8]
    for (s = 1; s <= 2; s++) {
      size = sizes[s]
      if (d[size, 8] > 0) printf "  %s at least 3x llvmpipe (8 threads): %.2fx\n", size, d[size, 8] / m[size, 8]
      if (d[size, 1] > 0) printf "  %s one band beside llvmpipe (1 thread): %.2fx\n", size, d[size, 1] / m[size, 1]
      if (m[size, 8] > 0) printf "  %s at least 5x from 1 to 8 bands: %.2fx\n", size, m[size, 1] / m[size, 8]
      if (sse[size, 1] > 0) printf "  %s avx2 beside sse2 (1 band, 8 bands): %.2fx, %.2fx\n", size, sse[size, 1] / m[size, 1], sse[size, 8] / m[size, 8]
    }
  }' "$out"
