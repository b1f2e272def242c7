// Decoding plus the content hash of a 1024 x 1024 level 0, per format, in MB/s of decoded picture.
// Beside them, in the same run, the peers: libsquish decompressing the same DXT blocks, and a plain
// copy of the 4 MB picture.
#include <benchmark/benchmark.h>
#include <squish.h>
#include <string.h>

#include <random>
#include <vector>

#include "graphics/textures/texture_decoding.h"
#include "graphics/textures/texture_hash.h"

namespace {

constexpr uint32_t kSize = 1024;

// For 12, 14 and 15 a row is a row of 4 x 4 blocks, 256 across at 8 or 16 bytes each; the others
// store whole texels of 1, 4 or, by default, 2 bytes. Rows must count in the same unit, as the
// product sizes the input: format 12 takes 2048 x 256 bytes.
uint32_t RowBytes(uint32_t format) {
  switch (format) {
    case 12: return kSize / 4 * 8;
    case 14:
    case 15: return kSize / 4 * 16;
    case 0:
    case 1:
    case 11:
    case 25: return kSize;
    case 6: return kSize * 4;
    default: return kSize * 2;
  }
}

uint32_t Rows(uint32_t format) { return format == 12 || format == 14 || format == 15 ? kSize / 4 : kSize; }

// The fixed seed gives DecodeAndHash and LibsquishPeer the same bytes for the same format.
std::vector<uint8_t> RandomBytes(size_t count) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = (uint8_t)random();
  return bytes;
}

void DecodeAndHash(benchmark::State& state) {
  uint32_t format = (uint32_t)state.range(0);
  std::vector<uint8_t> data = RandomBytes((size_t)RowBytes(format) * Rows(format));
  std::vector<uint32_t> palette(256, 0xFF123456);
  std::vector<uint32_t> picture((size_t)kSize * kSize);
  // The level only points into data and palette, so both must outlive the loop.
  TextureLevelBytes level = {data.data(), data.size(), RowBytes(format), kSize, kSize, format, palette.data(), 256};
  for (auto _ : state) {
    DecodeLevelBytes(level, picture.data());
    benchmark::DoNotOptimize(TextureContentHash(kSize, picture.data(), kSize));
  }
  // Counts the 4 MB written, not the input read, so formats of different density compare directly.
  state.SetBytesProcessed((int64_t)state.iterations() * kSize * kSize * 4);
}
BENCHMARK(DecodeAndHash)
    ->ArgName("format")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Arg(11)
    ->Arg(12)
    ->Arg(14)
    ->Arg(15)
    ->Arg(25)
    ->Arg(26)
    ->Arg(36)
    ->Arg(37);

void LibsquishPeer(benchmark::State& state) {
  uint32_t format = (uint32_t)state.range(0);
  // Anything but 12 and 14 falls through to DXT5, so only block formats may be registered below.
  int flags = format == 12 ? squish::kDxt1 : format == 14 ? squish::kDxt3 : squish::kDxt5;
  std::vector<uint8_t> data = RandomBytes((size_t)RowBytes(format) * Rows(format));
  std::vector<uint8_t> rgba((size_t)kSize * kSize * 4);
  for (auto _ : state) {
    // No hash follows here, so this peer does less work per picture than DecodeAndHash.
    squish::DecompressImage(rgba.data(), kSize, kSize, data.data(), flags);
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * kSize * kSize * 4);
}
BENCHMARK(LibsquishPeer)->ArgName("format")->Arg(12)->Arg(14)->Arg(15);

void PlainCopyPeer(benchmark::State& state) {
  // Filling both vectors touches their memory before timing starts, keeping first-use page faults
  // out of the figure.
  std::vector<uint32_t> from((size_t)kSize * kSize, 1), to((size_t)kSize * kSize);
  for (auto _ : state) {
    memcpy(to.data(), from.data(), to.size() * 4);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * kSize * kSize * 4);
}
BENCHMARK(PlainCopyPeer);

}  // namespace

BENCHMARK_MAIN();
