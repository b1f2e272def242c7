// The fuzzer's entry on 20,000 fonts mutated from real and synthetic ones, under ASan and UBSan:
// every damaged font is refused or read within its bytes, and every glyph build ends.
#include <gtest/gtest.h>

#include <random>

#include "font_fuzz_entry.h"
#include "text_test_support.h"

namespace {

TEST(FontFuzz, MutatedFontsAreReadWithinTheirBytes) {
  std::vector<std::vector<uint8_t>> seeds = {
      ReadWholeFile(SetupFont("setup-font-1-dejavu-sans.ttf")),
      ReadWholeFile(ReferenceFile("synthetic-short.ttf")),
      ReadWholeFile(ReferenceFile("synthetic-long.ttf")),
  };
  for (auto& seed : seeds) ASSERT_GT(seed.size(), 1000u);
  std::mt19937 random(35);
  for (int round = 0; round < 20000; round++) {
    std::vector<uint8_t> font = seeds[round % seeds.size()];
    uint32_t kind = random() % 4, changes = 1 + random() % 12;
    for (uint32_t i = 0; i < changes; i++) {
      // Mostly the directory and the first bytes of the tables, where offsets and counts live.
      size_t at = (random() % 3 == 0) ? random() % std::min<size_t>(font.size(), 400) : random() % font.size();
      switch (kind) {
        case 0: font[at] = (uint8_t)random(); break;
        case 1: font[at] ^= (uint8_t)(1u << (random() % 8)); break;
        case 2: font[at] = (random() & 1) ? 0xFF : 0x00; break;
        case 3:
          if (at + 1 < font.size()) font[at] = 0x7F, font[at + 1] = (uint8_t)random();
          break;
      }
    }
    if (round % 10 == 9) font.resize(random() % font.size());  // cut short
    FuzzFontFace(font.data(), font.size());
  }
}

}  // namespace
