/*
 * Gives the text tests two sides to compare: faces loaded by the text engine, and the values and
 * pictures FreeType or a reference file gives for the same font. Files are read whole into
 * vectors, from which LoadFontFile builds a face and ReadFontMetrics builds lists of numbers.
 * Glyph pictures from both sides become a CoverageImage on one pixel grid, so they can be compared
 * by position even when their bitmaps differ in size. A FreeTypeFont comes from OpenFreeType and
 * goes back to CloseFreeType, and it remembers the last pixel size set between glyphs.
 */
#include "text_test_support.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <stdio.h>
#include <stdlib.h>

#include "text/text_support.h"

std::string SystemFont(const char* relative) { return std::string("/usr/share/fonts/truetype/") + relative; }
std::string SetupFont(const char* name) { return std::string(KWS_SETUP_FONTS "/") + name; }
std::string ReferenceFile(const char* name) { return std::string(KWS_TEXT_REFERENCES "/") + name; }

// A file that cannot be opened gives the same empty vector as an empty file, so callers test for
// emptiness.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  fclose(file);
  return bytes;
}

static void* Allocate(void*, size_t bytes) { return malloc(bytes); }
static void Release(void*, void* block) { free(block); }

void UseMallocForText() { SetTextMemory({Allocate, Release, nullptr}); }

// The memory functions are set before the face is loaded. Returning font builds it in place or
// moves it, so the bytes stay at the address LoadFontFace was given; a copied LoadedFont would
// have a buffer of its own.
LoadedFont LoadFontFile(const std::string& path, uint32_t fontIndex) {
  UseMallocForText();
  LoadedFont font;
  font.bytes = ReadWholeFile(path);
  font.loaded =
      !font.bytes.empty() && LoadFontFace(&font.face, font.bytes.data(), (uint32_t)font.bytes.size(), fontIndex);
  return font;
}

// Reads three lists in a row, each a count followed by its entries. A read past the end gives 0,
// so a missing file yields three empty lists.
FontMetrics ReadFontMetrics(const std::string& path) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  FontMetrics metrics;
  size_t at = 0;
  auto next = [&]() -> uint32_t {
    uint32_t value = 0;
    // Four bytes, lowest first: 01 02 00 00 gives 513. The last byte is cast before its shift,
    // which could otherwise run into the sign bit of an int.
    if (at + 4 <= bytes.size())
      value = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24;
    at += 4;
    return value;
  };
  uint32_t glyphs = next();
  for (uint32_t i = 0; i < glyphs; i++) metrics.advances.push_back(next());
  uint32_t codes = next();
  for (uint32_t i = 0; i < codes; i++) {
    uint32_t code = next();
    metrics.cmap.push_back({code, next()});
  }
  uint32_t pairs = next();
  for (uint32_t i = 0; i < pairs; i++) {
    FontMetrics::Kern kern;
    kern.left = next();
    kern.right = next();
    kern.value = (int32_t)next();
    metrics.kern.push_back(kern);
  }
  return metrics;
}

int CoverageImage::At(int32_t x, int32_t y) const {
  // Turns grid coordinates into bitmap ones. With left 2 and width 3, x 4 is column 2 and x 5 is
  // outside.
  x -= left, y -= top;
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return pixels[(size_t)y * width + x];
}

// The edges are inclusive: a single inked pixel gives x0 equal to x1 and y0 equal to y1. Without
// ink the four outputs are left as they were.
bool CoverageImage::InkBox(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) const {
  bool ink = false;
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < width; x++) {
      if (pixels[(size_t)y * width + x] == 0) continue;
      if (!ink) *x0 = *x1 = x + left, *y0 = *y1 = y + top;
      ink = true;
      if (x + left < *x0) *x0 = x + left;
      if (x + left > *x1) *x1 = x + left;
      if (y + top < *y0) *y0 = y + top;
      if (y + top > *y1) *y1 = y + top;
    }
  return ink;
}

CoverageImage FromGlyphBitmap(const GlyphBitmap& bitmap) {
  CoverageImage image;
  image.left = bitmap.offsetX, image.top = bitmap.offsetY;
  image.width = bitmap.width, image.height = bitmap.height;
  if (bitmap.coverage != nullptr)
    image.pixels.assign(bitmap.coverage, bitmap.coverage + (size_t)bitmap.width * bitmap.height);
  else
    image.width = image.height = 0;
  return image;
}

struct FreeTypeFont {
  FT_Library library;
  FT_Face face;
  uint32_t size;
};

FreeTypeFont* OpenFreeType(const std::string& path) {
  // The braces zero the fields, so size starts at 0 and the first glyph at any other size sets it.
  FreeTypeFont* font = new FreeTypeFont{};
  if (FT_Init_FreeType(&font->library) != 0 || FT_New_Face(font->library, path.c_str(), 0, &font->face) != 0 ||
      FT_Select_Charmap(font->face, FT_ENCODING_UNICODE) != 0) {
    delete font;
    return nullptr;
  }
  return font;
}

void CloseFreeType(FreeTypeFont* font) {
  if (font == nullptr) return;
  // The face goes first, because closing the library also destroys the faces still open in it.
  FT_Done_Face(font->face);
  FT_Done_FreeType(font->library);
  delete font;
}

CoverageImage FreeTypeGlyph(FreeTypeFont* font, uint32_t glyph, uint32_t pixelSize) {
  CoverageImage image;
  if (font->size != pixelSize) {
    FT_Set_Pixel_Sizes(font->face, 0, pixelSize);
    font->size = pixelSize;
  }
  if (FT_Load_Glyph(font->face, glyph, FT_LOAD_NO_HINTING) != 0) return image;
  if (FT_Render_Glyph(font->face->glyph, FT_RENDER_MODE_NORMAL) != 0) return image;
  const FT_Bitmap& bitmap = font->face->glyph->bitmap;
  image.left = font->face->glyph->bitmap_left;
  // FreeType counts bitmap_top upwards from the baseline, while the image's y runs down: a top of
  // 12 becomes -12.
  image.top = -font->face->glyph->bitmap_top;
  image.width = (int32_t)bitmap.width;
  image.height = (int32_t)bitmap.rows;
  // Rows are pitch bytes apart, which can be more than the width, so pixels are copied one by one
  // to leave out the padding.
  for (int32_t y = 0; y < image.height; y++)
    for (int32_t x = 0; x < image.width; x++) image.pixels.push_back(bitmap.buffer[y * bitmap.pitch + x]);
  return image;
}

uint32_t FreeTypeCharIndex(FreeTypeFont* font, uint32_t codePoint) { return FT_Get_Char_Index(font->face, codePoint); }

uint32_t FreeTypeAdvance(FreeTypeFont* font, uint32_t glyph) {
  FT_Fixed advance = 0;
  // Without scaling the advance comes in font units, whatever pixel size was last set on the face.
  FT_Get_Advance(font->face, glyph, FT_LOAD_NO_SCALE, &advance);
  return (uint32_t)advance;
}

int32_t FreeTypeKern(FreeTypeFont* font, uint32_t left, uint32_t right) {
  FT_Vector kern = {0, 0};
  FT_Get_Kerning(font->face, left, right, FT_KERNING_UNSCALED, &kern);
  return (int32_t)kern.x;
}

uint32_t FreeTypeGlyphCount(FreeTypeFont* font) { return (uint32_t)font->face->num_glyphs; }
