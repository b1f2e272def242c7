// The host font's glyph table, font.txt beside the atlases: a first line whose first number is the
// glyph height H, then lines of at least four numbers "code column width advance". Outside data: a
// font is ready only when every atlas holds H rows, and a glyph whose columns leave the narrowest
// atlas is dropped, so that drawing from any atlas stays inside it.
#pragma once

#include <stdint.h>

#include "host_pictures.h"

enum : uint32_t { kHostFontTextLimit = 4095 };

// Fills font's glyph height and glyphs from length bytes of text (the atlases must be in font
// already). Lines end at a line feed; a last line without one is not used. 1 when the font is
// ready to draw: H not 0, atlas 0 exactly H rows, atlases 1 and 2 at least H rows, "A" has a width.
int ParseHostFont(const char* text, uint32_t length, HostFont* font);
