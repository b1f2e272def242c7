// Glyph bitmaps: a glyph's flattened outline rasterised into 8-bit coverage by signed-area
// accumulation, and the cache that keeps every bitmap made for the life of the process, so that a
// repaint only blends. The cache belongs to the one thread that draws (the setup's window thread).
#pragma once

#include <stdint.h>

#include "font_face.h"

struct GlyphBitmap {
  int32_t width, height;     // coverage is width bytes a row, height rows; 0 and 0 without ink
  int32_t offsetX, offsetY;  // top-left corner from the pen position, pixels, y down
  uint8_t* coverage;         // nullptr without ink
  float advance;             // pixels
};

struct GlyphCacheEntry {
  GlyphCacheEntry* next;
  uint32_t glyph, sizeKey, fontIndex;
  GlyphBitmap bitmap;
};

constexpr uint32_t kGlyphCacheBuckets = 1024;
constexpr int32_t kGlyphMaxPixels = 2047;

uint32_t GlyphSizeKey(float pixelSize);  // the pixel size x 16, rounded
uint32_t GlyphCacheBucket(uint32_t glyph, uint32_t fontIndex, uint32_t sizeKey);

// The cached bitmap (made on first use, also when the glyph has no ink); nullptr only when the
// entry itself could not be allocated.
const GlyphBitmap* GetGlyphBitmap(const FontFace* face, uint32_t glyph, float pixelSize);
// The bitmap made afresh, outside the cache; FreeGlyphBitmap gives its coverage back.
void BuildGlyphBitmap(const FontFace* face, uint32_t glyph, float pixelSize, GlyphBitmap* bitmap);
void FreeGlyphBitmap(GlyphBitmap* bitmap);
// Rasterises edges (pixels) into bitmap's coverage; false when they are too large or memory is short.
bool RasteriseEdges(const EdgeList* edges, GlyphBitmap* bitmap);
