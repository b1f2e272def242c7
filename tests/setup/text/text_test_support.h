// What the text engine's tests share: the fonts' paths, files read whole, the engine's memory on
// malloc, the references made by make_text_references.py, and FreeType's unhinted glyphs.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "text/font_face.h"
#include "text/glyph_cache.h"

std::string SystemFont(const char* relative);  // under /usr/share/fonts/truetype
std::string SetupFont(const char* name);       // setup/fonts
std::string ReferenceFile(const char* name);   // the build's references
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// SetTextMemory with malloc and free, once per process.
void UseMallocForText();

// A font's bytes and its face, kept together for the test's life.
struct LoadedFont {
  std::vector<uint8_t> bytes;
  FontFace face;
  bool loaded;
};
LoadedFont LoadFontFile(const std::string& path, uint32_t fontIndex);

struct FontMetrics {
  std::vector<uint32_t> advances;
  std::vector<std::pair<uint32_t, uint32_t>> cmap;  // code point, glyph
  struct Kern {
    uint32_t left, right;
    int32_t value;
  };
  std::vector<Kern> kern;
};
FontMetrics ReadFontMetrics(const std::string& path);

// Coverage on an absolute pixel grid (x right, y down from the pen at the origin).
struct CoverageImage {
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;
  int At(int32_t x, int32_t y) const;                                     // 0 outside
  bool InkBox(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) const;  // false without ink
};
CoverageImage FromGlyphBitmap(const GlyphBitmap& bitmap);

// FreeType's unhinted anti-aliased rendering of a glyph at an integer pixel size.
struct FreeTypeFont;
FreeTypeFont* OpenFreeType(const std::string& path);
void CloseFreeType(FreeTypeFont* font);
CoverageImage FreeTypeGlyph(FreeTypeFont* font, uint32_t glyph, uint32_t pixelSize);
uint32_t FreeTypeCharIndex(FreeTypeFont* font, uint32_t codePoint);
uint32_t FreeTypeAdvance(FreeTypeFont* font, uint32_t glyph);             // font units
int32_t FreeTypeKern(FreeTypeFont* font, uint32_t left, uint32_t right);  // font units
uint32_t FreeTypeGlyphCount(FreeTypeFont* font);
