/*
 * Decodes UTF-8 text, lays its glyphs out along a pen with kerning and blends their cached bitmaps
 * into a draw target. MeasureText and DrawTextRaw walk the string in the same way, one summing
 * font units, the other moving a pen in pixels, so a change to one layout belongs in the other as
 * well. DrawText and DrawPlainText align the start by the measured width, then draw. The font
 * slots are shared state: one without data measures 0 and draws nothing.
 */
#include "text_drawing.h"

#include "glyph_cache.h"
#include "text_support.h"

static FontFace gTextFonts[kTextFontCount];

FontFace* TextFont(uint32_t font) { return font < kTextFontCount ? &gTextFonts[font] : nullptr; }

static const FontFace* LoadedFont(uint32_t font) {
  const FontFace* face = TextFont(font);
  return face != nullptr && face->data != nullptr ? face : nullptr;
}

constexpr uint32_t kReplacementCharacter = 0xFFFD;

uint32_t NextCodePoint(const char* text, uint32_t* used) {
  const uint8_t* bytes = (const uint8_t*)text;
  uint32_t lead = bytes[0];
  *used = 1;
  if (lead < 0x80) return lead;
  if (lead < 0xC0) return kReplacementCharacter;
  uint32_t following = lead < 0xE0 ? 1 : (lead < 0xF0 ? 2 : 3);
  // The mask keeps 5, 4 or 3 bits of the lead byte. For E2 82 AC value goes from 2 to 0x82 to
  // 0x20AC.
  uint32_t value = lead & (0x3F >> following);
  // The terminating 0 is no continuation byte, so a sequence cut off by the end of the text stops
  // there and nothing after it is read.
  for (uint32_t i = 1; i <= following; i++) {
    // A missing continuation byte ends the sequence here; the byte found is read afresh.
    if ((bytes[i] & 0xC0) != 0x80) {
      *used = i;
      return kReplacementCharacter;
    }
    value = value << 6 | (bytes[i] & 0x3F);
  }
  *used = following + 1;
  return value;
}

float MeasureText(uint32_t font, float size, const char* text) {
  const FontFace* face = LoadedFont(font);
  if (face == nullptr || text == nullptr) return 0;
  int64_t units = 0;
  uint32_t previous = 0;
  bool first = true;
  for (const char* at = text; *at != 0;) {
    uint32_t used;
    uint32_t glyph = GlyphIndex(face, NextCodePoint(at, &used));
    at += used;
    if (!first) units += KernPair(face, previous, glyph);
    units += GlyphAdvance(face, glyph);
    previous = glyph;
    first = false;
  }
  // Summed in whole font units and scaled once, so no rounding builds up; the result is in the
  // units of size, without the target's scale.
  return (float)units * size / (float)face->unitsPerEm;
}

static void BlendGlyph(DrawTarget* target, const GlyphBitmap* bitmap, int32_t left, int32_t top, uint32_t colour,
                       float opacity) {
  // Only the rows and columns inside the clip are visited.
  int32_t x0 = left > target->clipX0 ? 0 : target->clipX0 - left;
  // With top -3 and the clip starting at 0, rows 0 to 2 are skipped. For a glyph wholly outside, a
  // start reaches or passes its end and nothing is drawn.
  int32_t y0 = top > target->clipY0 ? 0 : target->clipY0 - top;
  int32_t x1 = bitmap->width, y1 = bitmap->height;
  if ((int64_t)left + x1 > target->clipX1) x1 = target->clipX1 - left;
  if ((int64_t)top + y1 > target->clipY1) y1 = target->clipY1 - top;
  for (int32_t row = y0; row < y1; row++) {
    const uint8_t* coverage = bitmap->coverage + row * bitmap->width;
    uint32_t* pixels = target->pixels + (int64_t)(top + row) * target->width + left;
    for (int32_t column = x0; column < x1; column++) {
      if (coverage[column] == 0) continue;
      BlendPixel(&pixels[column], colour, (float)coverage[column] / 255.0f * opacity);
    }
  }
}

void DrawTextRaw(DrawTarget* target, uint32_t font, float size, float x, float y, const char* text, uint32_t colour,
                 float opacity, float offsetX, float offsetY) {
  const FontFace* face = LoadedFont(font);
  if (face == nullptr || text == nullptr) return;
  float pixelSize = size * target->scale;
  float kernScale = pixelSize / (float)face->unitsPerEm;
  float pen = (x + offsetX) * target->scale;
  float baselineAt = TextClamp((y + offsetY) * target->scale, -1.0e8f, 1.0e8f);
  int32_t baseline = (int32_t)TextFloor(baselineAt);
  uint32_t previous = 0;
  bool first = true;
  for (const char* at = text; *at != 0;) {
    uint32_t used;
    uint32_t glyph = GlyphIndex(face, NextCodePoint(at, &used));
    at += used;
    if (!first) pen += (float)KernPair(face, previous, glyph) * kernScale;
    previous = glyph;
    first = false;
    const GlyphBitmap* bitmap = GetGlyphBitmap(face, glyph, pixelSize);
    if (bitmap == nullptr) continue;
    // The range check keeps the conversion to int32 defined and refuses NaN; the pen still
    // advances.
    if (bitmap->coverage != nullptr && pen > -1.0e8f && pen < 1.0e8f) {
      // Only the drawn position is rounded while pen keeps its fraction, so errors do not add up:
      // from 10.4, an advance of 7.3 draws at 10 and then 18.
      int32_t penX = (int32_t)TextFloor(pen + 0.5f);
      BlendGlyph(target, bitmap, penX + bitmap->offsetX, baseline + bitmap->offsetY, colour, opacity);
    }
    pen += bitmap->advance;
  }
}

// Text 80 wide at x 200 starts at 160 when centred and at 120 when right-aligned; other alignment
// values start at x.
static float AlignedX(uint32_t font, float size, float x, uint32_t alignment, const char* text) {
  if (alignment == kAlignCentre) return x - MeasureText(font, size, text) * 0.5f;
  if (alignment == kAlignRight) return x - MeasureText(font, size, text);
  return x;
}

struct OutlineDirection {
  float x, y;
};

// Near-unit vectors about 22.5 degrees apart, so the copies lie on a circle of radius
// outlineWidth.
static const OutlineDirection kOutlineDirections[] = {
    {1, 0},
    {-1, 0},
    {0, 1},
    {0, -1},
    {0.707f, 0.707f},
    {-0.707f, 0.707f},
    {0.707f, -0.707f},
    {-0.707f, -0.707f},
    {0.92f, 0.38f},
    {-0.92f, 0.38f},
    {0.92f, -0.38f},
    {-0.92f, -0.38f},
    {0.38f, 0.92f},
    {-0.38f, 0.92f},
    {0.38f, -0.92f},
    {-0.38f, -0.92f},
};
static_assert(sizeof kOutlineDirections / sizeof kOutlineDirections[0] == 16);

void DrawText(DrawTarget* target, uint32_t font, float size, float x, float y, uint32_t alignment, const char* text,
              uint32_t colour, uint32_t outlineColour, float outlineWidth) {
  float left = AlignedX(font, size, x, alignment, text);
  // The outline copies go first, so that the fill lands on top of them.
  for (const OutlineDirection& d : kOutlineDirections)
    DrawTextRaw(target, font, size, left, y, text, outlineColour, 1.0f, outlineWidth * d.x, outlineWidth * d.y);
  DrawTextRaw(target, font, size, left, y, text, colour, 1.0f, 0, 0);
}

void DrawPlainText(DrawTarget* target, uint32_t font, float size, float x, float y, uint32_t alignment,
                   const char* text, uint32_t colour, float opacity) {
  DrawTextRaw(target, font, size, AlignedX(font, size, x, alignment, text), y, text, colour, opacity, 0, 0);
}
