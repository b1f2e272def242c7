/*
 * Turns the font text into glyph records and decides whether the font can be drawn. ParseHostFont
 * measures the atlases already in the font, clears the old glyphs, then cuts the text at line
 * feeds and has ReadNumbers pick up to four numbers from each line, whatever stands between them.
 * The height and atlas checks come last, once the table is filled.
 */
#include "host_font.h"

enum : uint32_t { kLineNumbers = 4 };

// Runs of digits, saturated at 2^32 - 1 so that a long one stays out of every range.
static uint32_t ReadNumbers(const char* line, uint32_t length, uint32_t* numbers, uint32_t limit) {
  uint32_t found = 0;
  uint32_t i = 0;
  while (i < length && found < limit) {
    if (line[i] < '0' || line[i] > '9') {
      i++;
      continue;
    }
    uint64_t value = 0;
    for (; i < length && line[i] >= '0' && line[i] <= '9'; i++) {
      value = value * 10 + (uint32_t)(line[i] - '0');
      // Clamping at each digit keeps the 64-bit value from wrapping: the largest step is
      // 4294967295 * 10 + 9.
      if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    numbers[found++] = (uint32_t)value;
  }
  return found;
}

int ParseHostFont(const char* text, uint32_t length, HostFont* font) {
  if (length > kHostFontTextLimit) length = kHostFontTextLimit;
  uint32_t narrowest = 0xFFFFFFFFu;
  for (const HostPicture& atlas : font->atlases) {
    if (atlas.width < narrowest) narrowest = atlas.width;
  }
  font->glyphHeight = 0;
  // A code that no accepted line names keeps width 0, which the final check on 'A' relies on.
  for (HostGlyph& glyph : font->glyphs) glyph = {};
  uint32_t start = 0;
  bool first = true;
  for (uint32_t i = 0; i < length; i++) {
    if (text[i] != '\n') continue;
    uint32_t numbers[kLineNumbers] = {};
    uint32_t found = ReadNumbers(text + start, i - start, numbers, kLineNumbers);
    start = i + 1;
    if (first) {
      first = false;
      if (found >= 1) font->glyphHeight = numbers[0];
      continue;
    }
    uint32_t code = numbers[0], column = numbers[1], width = numbers[2], advance = numbers[3];
    if (found < kLineNumbers || code < kHostGlyphFirst || code >= kHostGlyphFirst + kHostGlyphCount) continue;
    // The sum is taken in 64 bits because a saturated column of 4294967295 plus a width of 1 would
    // wrap to 0 in 32 bits and pass.
    if ((uint64_t)column + width > narrowest) continue;
    font->glyphs[code - kHostGlyphFirst] = {
        (uint16_t)column, (uint16_t)width, (uint16_t)(advance > 0xFFFF ? 0xFFFF : advance)};
  }
  uint32_t height = font->glyphHeight;
  if (height == 0 || font->atlases[0].height != height) return 0;
  for (const HostPicture& atlas : font->atlases) {
    if (atlas.pixels == nullptr || atlas.height < height) return 0;
  }
  return font->glyphs['A' - kHostGlyphFirst].width != 0;
}
