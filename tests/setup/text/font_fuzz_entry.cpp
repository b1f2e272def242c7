#include "font_fuzz_entry.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "text/glyph_cache.h"
#include "text/text_support.h"

static void* Allocate(void*, size_t bytes) { return malloc(bytes); }
static void Release(void*, void* block) { free(block); }

int FuzzFontFace(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  SetTextMemory({Allocate, Release, nullptr});
  // A copy of exactly the input's size, so that ASan sees any read past it.
  uint8_t* copy = (uint8_t*)malloc(size ? size : 1);
  memcpy(copy, data, size);
  FontFace face;
  if (LoadFontFace(&face, copy, (uint32_t)size, 0)) {
    const uint32_t codes[] = {'A', 'g', '%', 0xE9, 0x2026, 0xFFFD, 0x1F600};
    uint32_t previous = 0;
    for (uint32_t code : codes) {
      uint32_t glyph = GlyphIndex(&face, code);
      GlyphAdvance(&face, glyph);
      KernPair(&face, previous, glyph);
      previous = glyph;
    }
    // A few glyphs by number too, mapped or not, at a small and a large size. A damaged font makes
    // many glyphs of up to 2047 pixels, each a legitimate second under the sanitizers: those are
    // only outlined, so that a run stays short (the cache tests build the large ones).
    uint32_t count = face.numGlyphs < 16 ? face.numGlyphs + 1 : 16;
    for (uint32_t glyph = 0; glyph < count; glyph++) {
      for (float pixels : {11.0f, 60.0f}) {
        EdgeList edges;
        BuildGlyphEdges(&face, glyph, pixels, &edges);
        bool small = true;
        for (uint32_t i = 0; i < edges.count && small; i++) {
          const GlyphEdge& e = edges.edges[i];
          for (float v : {e.x0, e.y0, e.x1, e.y1}) small = small && v > -200 && v < 200;
        }
        FreeEdgeList(&edges);
        if (!small) continue;
        GlyphBitmap bitmap;
        BuildGlyphBitmap(&face, glyph, pixels, &bitmap);
        if (bitmap.coverage != nullptr) {
          volatile uint32_t sum = 0;
          for (int32_t i = 0; i < bitmap.width * bitmap.height; i++) sum = sum + bitmap.coverage[i];
          if (bitmap.width > kGlyphMaxPixels + 1 || bitmap.height > kGlyphMaxPixels + 1) abort();
        }
        FreeGlyphBitmap(&bitmap);
      }
    }
  }
  free(copy);
  return 0;
}
