/*
 * Loads each embedded font into the text drawing's face of the same index, in order.
 */
#include "fonts/embedded_fonts.h"
#include "setup_hooks.h"
#include "text/text_drawing.h"

static_assert(kEmbeddedFontCount == kTextFontCount);

void LoadSetupFonts() {
  for (uint32_t i = 0; i < kEmbeddedFontCount; i++)
    LoadFontFace(TextFont(i), kEmbeddedFonts[i].data, kEmbeddedFonts[i].size, i);
}
