// One input for the font reader and the glyph builder: libFuzzer's entry (scripts/fuzz.sh) and the
// mutated-font test both call it.
#pragma once

#include <stddef.h>
#include <stdint.h>

int FuzzFontFace(const uint8_t* data, size_t size);
