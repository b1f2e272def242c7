// Lines of UTF-8 text in the setup's three fonts (0 labels and headings, 1 running text, 2 the
// title), blended into a draw target with kerning and an optional outline. Sizes and positions are
// page units; y is the baseline.
#pragma once

#include <stdint.h>

#include "font_face.h"
#include "raster_primitives.h"

constexpr uint32_t kTextFontCount = 3;

enum TextAlignment : uint32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

// The process's fonts, loaded by the setup's start (LoadFontFace with their own number).
FontFace* TextFont(uint32_t font);  // nullptr beyond kTextFontCount

// The next code point of a UTF-8 text and the bytes it took: a lead byte C0..DF takes one
// continuation byte, E0..EF two, F0..FF three; a stray or missing continuation byte is U+FFFD.
uint32_t NextCodePoint(const char* text, uint32_t* used);

float MeasureText(uint32_t font, float size, const char* text);  // page units
void DrawTextRaw(DrawTarget* target, uint32_t font, float size, float x, float y, const char* text, uint32_t colour,
                 float opacity, float offsetX, float offsetY);
void DrawText(DrawTarget* target, uint32_t font, float size, float x, float y, uint32_t alignment, const char* text,
              uint32_t colour, uint32_t outlineColour, float outlineWidth);
void DrawPlainText(DrawTarget* target, uint32_t font, float size, float x, float y, uint32_t alignment,
                   const char* text, uint32_t colour, float opacity);
