// The game's texture formats decoded into the 32-bit ARGB pictures both renderers sample. HD files
// and replacement pictures are named by the hash of this picture, so every rounding here is part of
// those names: a narrow channel widens as floor(x * 255 / (2^bits - 1)), block-compressed colours
// interpolate from endpoints widened the same way, and every division truncates.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct HostResource;

enum : uint32_t {
  kUndecodedTexel = 0xFFFF00FF,  // magenta: a format with no decoder
  kDxtKindDxt1 = 1,
  kDxtKindDxt5 = 5,
};

// One level of one face as raw bytes: rows of pitch bytes (block rows for DXT), width x height texels.
struct TextureLevelBytes {
  const uint8_t* data;
  size_t size;  // bytes readable from data
  uint32_t pitch;
  uint32_t width;
  uint32_t height;
  uint32_t format;          // Xbox format number
  const uint32_t* palette;  // ARGB entries for format 11, or null
  uint32_t paletteEntries;  // an index at or past this reads 0
};

// Decodes into width x height ARGB words, top row first. A level whose bytes do not fill its rows
// decodes as 0; an unknown format as magenta, logged once per format.
void DecodeLevelBytes(const TextureLevelBytes& level, uint32_t* out);

// The texels of level `level` of every face, one face after another (faces x w x h words, w and h the
// level's size, at least 1). palette is the palette record for format 11 (or null).
void DecodeTextureLevel(const HostResource* texture, uint32_t level, uint32_t* out, const HostResource* palette);

// An HD picture of DXT1 (kind 1) or DXT5 (kind 5) blocks of any size, laid out as a one-level
// texture would be, decoded into width x height words. dataSize bounds the reads.
void DecodeDxtImage(const uint8_t* data, size_t dataSize, uint32_t width, uint32_t height, uint32_t kind,
                    uint32_t* out);
