// Building one glyph's bitmap outside the cache, beside FreeType's FT_Load_Glyph and
// FT_Render_Glyph (unhinted) on the same glyphs at the same sizes, in the same run; and the shapes'
// fill rates at UI scale 3.9, in pixels visited a second.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "text/glyph_cache.h"
#include "text/raster_primitives.h"
#include "text/text_support.h"

namespace {

const char* const kFontPath = KWS_SETUP_FONTS "/setup-font-1-dejavu-sans.ttf";

// The face is loaded from bytes, so bytes must not grow or move once LoadFontFace has run.
struct BenchFont {
  std::vector<uint8_t> bytes;
  FontFace face;
  std::vector<uint32_t> glyphs;  // the printable ASCII's
};

void* Allocate(void*, size_t bytes) { return malloc(bytes); }
void Release(void*, void* block) { free(block); }

// Loads the font at the first call and returns the same object afterwards. Both glyph benchmarks
// take their glyph list from here, so they work on identical indices.
BenchFont& Font() {
  static BenchFont font;
  if (!font.bytes.empty()) return font;
  SetTextMemory({Allocate, Release, nullptr});
  FILE* file = fopen(kFontPath, "rb");
  if (file == nullptr) abort();
  uint8_t buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) font.bytes.insert(font.bytes.end(), buffer, buffer + got);
  fclose(file);
  if (!LoadFontFace(&font.face, font.bytes.data(), (uint32_t)font.bytes.size(), 0)) abort();
  // Codes 0x21 to 0x7E, 94 characters; the space at 0x20 is left out.
  for (uint32_t c = 0x21; c < 0x7F; c++) font.glyphs.push_back(GlyphIndex(&font.face, c));
  return font;
}

// One iteration builds and frees all 94 bitmaps, so allocation and release are part of the
// measured time.
void BM_GlyphBitmap(benchmark::State& state) {
  BenchFont& font = Font();
  float size = (float)state.range(0);
  for (auto _ : state) {
    for (uint32_t glyph : font.glyphs) {
      GlyphBitmap bitmap;
      BuildGlyphBitmap(&font.face, glyph, size, &bitmap);
      benchmark::DoNotOptimize(bitmap.coverage);
      FreeGlyphBitmap(&bitmap);
    }
  }
  // Counts glyphs and not passes: 10 iterations report 940 items.
  state.SetItemsProcessed(state.iterations() * font.glyphs.size());
}
BENCHMARK(BM_GlyphBitmap)->Arg(16)->Arg(50);

// Opens the same font file as Font(), which is what makes the stored glyph indices valid for this
// face too. Opening the library and setting the size happen before the timed loop.
void BM_FreeTypeGlyph(benchmark::State& state) {
  BenchFont& font = Font();
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFontPath, 0, &face) != 0) abort();
  // A width of 0 tells FreeType to use the height for both directions.
  FT_Set_Pixel_Sizes(face, 0, (FT_UInt)state.range(0));
  for (auto _ : state) {
    for (uint32_t glyph : font.glyphs) {
      // The outline lands in the face's own glyph slot and is rendered there. The next load reuses
      // the slot, so nothing is freed inside the loop.
      FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * font.glyphs.size());
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeGlyph)->Arg(16)->Arg(50);

constexpr float kScale = 3.9f;
// Whole-number arithmetic keeps these exact constants: 3120 x 2184, the size that kScale gives for
// an 800 x 560 page.
constexpr int32_t kWidth = 800 * 39 / 10, kHeight = 560 * 39 / 10;

// A page-sized target at scale 3.9; each shape covers 200 x 120 page units.
void ShapeBench(benchmark::State& state, void (*draw)(DrawTarget*)) {
  // Static, so the shape benchmarks share one buffer, and each draws over what the earlier ones
  // left in it.
  static std::vector<uint32_t> pixels(kWidth * kHeight, 0x336699);
  DrawTarget target;
  InitDrawTarget(&target, pixels.data(), kWidth, kHeight, kScale);
  for (auto _ : state) {
    draw(&target);
    // Forces the pixel writes to count as visible memory effects, so repeated identical draws are
    // not dropped.
    benchmark::ClobberMemory();
  }
  // The rate counts the shape's bounding box, 780 x 468 = 365,040 pixels a pass. For the stroke
  // and the line that is more than the pixels they colour.
  state.SetItemsProcessed(state.iterations() * (int64_t)(200 * kScale) * (int64_t)(120 * kScale));
}

void BM_FillRect(benchmark::State& state) {
  ShapeBench(state, [](DrawTarget* t) { FillRect(t, 100, 100, 200, 120, 0xFFFFFF, 0.5f); });
}
void BM_FillGradientRect(benchmark::State& state) {
  ShapeBench(state, [](DrawTarget* t) { FillGradientRect(t, 100, 100, 200, 120, 0x102030, 0x405060); });
}
void BM_FillRoundedRect(benchmark::State& state) {
  ShapeBench(state, [](DrawTarget* t) { FillRoundedRect(t, 100, 100, 200, 120, 14, 0x102030, 0x405060, 0.9f); });
}
void BM_StrokeRoundedRect(benchmark::State& state) {
  ShapeBench(state, [](DrawTarget* t) { StrokeRoundedRect(t, 100, 100, 200, 120, 14, 2, 0xFFFFFF, 0.9f); });
}
void BM_DrawThickLine(benchmark::State& state) {
  // Runs corner to corner through the same 200 x 120 box, from (100, 100) to (300, 220), so its
  // rate uses the same area as the others.
  ShapeBench(state, [](DrawTarget* t) { DrawThickLine(t, 100, 100, 300, 220, 6, 0xFFFFFF, 0.9f); });
}
BENCHMARK(BM_FillRect);
BENCHMARK(BM_FillGradientRect);
BENCHMARK(BM_FillRoundedRect);
BENCHMARK(BM_StrokeRoundedRect);
BENCHMARK(BM_DrawThickLine);

}  // namespace

BENCHMARK_MAIN();
