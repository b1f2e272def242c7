// The setup's three fonts, carried in its read-only data: 0 labels and headings (DejaVu Sans
// Bold), 1 running text (DejaVu Sans), 2 the title (DejaVu Serif Bold), each a subset of the
// characters the pages use (LICENSE.txt beside them).
#pragma once

#include <stdint.h>

struct EmbeddedFont {
  const uint8_t* data;
  uint32_t size;
};

constexpr uint32_t kEmbeddedFontCount = 3;
extern const EmbeddedFont kEmbeddedFonts[kEmbeddedFontCount];
