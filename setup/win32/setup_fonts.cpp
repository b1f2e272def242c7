#include "win32/setup_fonts.h"

#include <windows.h>

#include "text/text_drawing.h"
#include "text/text_support.h"
#include "win32/setup_log.h"

extern "C" {
extern const uint8_t kSetupFont0[], kSetupFont1[], kSetupFont2[];
extern const uint32_t kSetupFontSize0, kSetupFontSize1, kSetupFontSize2;
}

namespace {

void* HeapAllocate(void* context, size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); }
void HeapRelease(void* context, void* block) { HeapFree(GetProcessHeap(), 0, block); }

}  // namespace

void LoadSetupFonts() {
  SetTextMemory({HeapAllocate, HeapRelease, nullptr});
  const uint8_t* data[kTextFontCount] = {kSetupFont0, kSetupFont1, kSetupFont2};
  const uint32_t sizes[kTextFontCount] = {kSetupFontSize0, kSetupFontSize1, kSetupFontSize2};
  for (uint32_t font = 0; font < kTextFontCount; font++) {
    if (!LoadFontFace(TextFont(font), data[font], sizes[font], font)) SetupLog("text: a font could not be read");
  }
}
