// libFuzzer's entry for the font reader and the glyph builder (scripts/fuzz.sh builds it with clang).
#include "font_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzFontFace(data, size); }
