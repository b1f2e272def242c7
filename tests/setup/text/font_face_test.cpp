// The font reader against fontTools' reading of the same fonts and FreeType's answers in the same
// run: every code point's glyph, every glyph's advance and every kern pair.
#include "text/font_face.h"

#include <gtest/gtest.h>

#include <string.h>
#include <algorithm>
#include <set>

#include "text_test_support.h"

namespace {

struct RealFont {
  const char* name;  // the references' name
  std::string path;
  uint32_t format;       // the map the reader must choose
  bool freeTypeKerning;  // FreeType adds every kern subtable; with one, its answer is the first's
};

std::vector<RealFont> RealFonts() {
  return {
      {"dejavu-sans", SystemFont("dejavu/DejaVuSans.ttf"), 12, true},
      {"dejavu-sans-format4", ReferenceFile("dejavu-sans-format4.ttf"), 4, true},
      {"dejavu-sans-bold", SystemFont("dejavu/DejaVuSans-Bold.ttf"), 12, true},
      {"dejavu-sans-bold-format4", ReferenceFile("dejavu-sans-bold-format4.ttf"), 4, true},
      {"liberation-sans", SystemFont("liberation2/LiberationSans-Regular.ttf"), 4, true},
      {"free-serif", SystemFont("freefont/FreeSerif.ttf"), 12, false},
      {"free-serif-format4", ReferenceFile("free-serif-format4.ttf"), 4, false},
  };
}

TEST(FontFace, EveryCodePointMapsAsFontToolsAndFreeTypeSay) {
  for (const RealFont& real : RealFonts()) {
    SCOPED_TRACE(real.name);
    LoadedFont font = LoadFontFile(real.path, 40);
    ASSERT_TRUE(font.loaded);
    EXPECT_EQ(font.face.cmapFormat, real.format);
    FontMetrics metrics = ReadFontMetrics(ReferenceFile((std::string(real.name) + ".metrics").c_str()));
    ASSERT_GT(metrics.cmap.size(), 200u);
    FreeTypeFont* freeType = OpenFreeType(real.path);
    ASSERT_NE(freeType, nullptr);
    size_t next = 0, wrong = 0, mapped = 0;
    for (uint32_t code = 0; code <= 0x10FFFF; code++) {
      uint32_t expected = 0;
      if (next < metrics.cmap.size() && metrics.cmap[next].first == code) expected = metrics.cmap[next++].second;
      uint32_t got = GlyphIndex(&font.face, code);
      uint32_t freeTypes = FreeTypeCharIndex(freeType, code);
      if (got != expected || got != freeTypes) {
        if (wrong++ < 5)
          ADD_FAILURE() << std::hex << "U+" << code << ": " << got << ", fontTools " << expected << ", FreeType "
                        << freeTypes;
      }
      mapped += got != 0;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(mapped, metrics.cmap.size() - std::count_if(metrics.cmap.begin(), metrics.cmap.end(), [](auto& e) {
                        return e.second == 0;
                      }));
    CloseFreeType(freeType);
  }
}

TEST(FontFace, EveryAdvanceAndKernPairAsFontToolsAndFreeTypeSay) {
  for (const RealFont& real : RealFonts()) {
    SCOPED_TRACE(real.name);
    LoadedFont font = LoadFontFile(real.path, 41);
    ASSERT_TRUE(font.loaded);
    FontMetrics metrics = ReadFontMetrics(ReferenceFile((std::string(real.name) + ".metrics").c_str()));
    FreeTypeFont* freeType = OpenFreeType(real.path);
    ASSERT_NE(freeType, nullptr);
    ASSERT_EQ(font.face.numGlyphs, metrics.advances.size());
    ASSERT_EQ(font.face.numGlyphs, FreeTypeGlyphCount(freeType));
    for (uint32_t glyph = 0; glyph < font.face.numGlyphs; glyph++) {
      ASSERT_EQ(GlyphAdvance(&font.face, glyph), metrics.advances[glyph]) << glyph;
      ASSERT_EQ(GlyphAdvance(&font.face, glyph), FreeTypeAdvance(freeType, glyph)) << glyph;
    }
    ASSERT_EQ(font.face.kernPairCount, metrics.kern.size());
    std::set<uint64_t> listed;
    for (const FontMetrics::Kern& kern : metrics.kern) {
      listed.insert((uint64_t)kern.left << 16 | kern.right);
      ASSERT_EQ(KernPair(&font.face, kern.left, kern.right), kern.value) << kern.left << " " << kern.right;
      if (real.freeTypeKerning) ASSERT_EQ(kern.value, FreeTypeKern(freeType, kern.left, kern.right));
    }
    // Pairs not listed, around listed ones and at random, give 0.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; i++) {
      seed = seed * 1103515245 + 12345;
      uint32_t left = (seed >> 8) % font.face.numGlyphs;
      uint32_t right = i % 2 ? (seed >> 3) % font.face.numGlyphs : metrics.kern[i % metrics.kern.size()].right + 1;
      if (listed.count((uint64_t)left << 16 | right)) continue;
      ASSERT_EQ(KernPair(&font.face, left, right), 0) << left << " " << right;
      if (real.freeTypeKerning && right < font.face.numGlyphs) ASSERT_EQ(FreeTypeKern(freeType, left, right), 0);
    }
    CloseFreeType(freeType);
  }
}

TEST(FontFace, FreeSerifHasTheCasesTheOthersLack) {
  LoadedFont font = LoadFontFile(SystemFont("freefont/FreeSerif.ttf"), 42);
  ASSERT_TRUE(font.loaded);
  EXPECT_EQ(font.face.unitsPerEm, 1000u);
  EXPECT_EQ(font.face.kernPairCount, 10527u);  // the first of its five subtables
  LoadedFont dejaVu = LoadFontFile(SystemFont("dejavu/DejaVuSans.ttf"), 43);
  EXPECT_EQ(dejaVu.face.unitsPerEm, 2048u);
  EXPECT_TRUE(dejaVu.face.longLoca);
  EXPECT_EQ(dejaVu.face.ascender, 1901);
  EXPECT_EQ(dejaVu.face.descender, -483);
}

TEST(FontFace, TheSetupFontsCarryEveryCharacterThePagesUse) {
  const char* names[] = {
      "setup-font-0-dejavu-sans-bold.ttf", "setup-font-1-dejavu-sans.ttf", "setup-font-2-dejavu-serif-bold.ttf"};
  std::vector<uint32_t> characters = {0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0xB7, 0xFFFD};
  for (uint32_t c = 0x20; c < 0x7F; c++) characters.push_back(c);
  for (uint32_t c = 0xA0; c < 0x100; c++) characters.push_back(c);
  for (uint32_t i = 0; i < 3; i++) {
    SCOPED_TRACE(names[i]);
    LoadedFont font = LoadFontFile(SetupFont(names[i]), 44 + i);
    ASSERT_TRUE(font.loaded);
    EXPECT_NE(font.face.kern, 0u);
    EXPECT_GT(font.face.kernPairCount, 500u);
    for (uint32_t c : characters) EXPECT_NE(GlyphIndex(&font.face, c), 0u) << std::hex << c;
    if (i < 2) EXPECT_NE(GlyphIndex(&font.face, 0x2713), 0u);  // the check mark, in the sans fonts
  }
}

// A format-4 segment read through the glyph array adds idDelta to a non-zero entry; FreeType agrees.
TEST(FontFace, FormatFourAddsItsDeltaToTheGlyphArray) {
  std::string path = ReferenceFile("synthetic-format4.ttf");
  LoadedFont font = LoadFontFile(path, 45);
  ASSERT_TRUE(font.loaded);
  ASSERT_EQ(font.face.cmapFormat, 4u);
  FreeTypeFont* freeType = OpenFreeType(path);
  ASSERT_NE(freeType, nullptr);
  uint32_t mapped = 0;
  for (uint32_t code = 0; code <= 0x10FFFF; code++) {
    uint32_t glyph = GlyphIndex(&font.face, code);
    ASSERT_EQ(glyph, FreeTypeCharIndex(freeType, code)) << std::hex << code;
    mapped += glyph != 0;
  }
  EXPECT_EQ(mapped, 4u);  // A, C, a and b; B's entry is 0
  EXPECT_EQ(GlyphIndex(&font.face, 'B'), 0u);
  EXPECT_NE(GlyphIndex(&font.face, 'A'), 0u);
  CloseFreeType(freeType);
}

// The refusals: what a font must have, and the two forms of loca read alike.
TEST(FontFace, RefusesWhatItCannotRead) {
  std::vector<uint8_t> font = ReadWholeFile(ReferenceFile("synthetic-short.ttf"));
  ASSERT_FALSE(font.empty());
  FontFace face;
  EXPECT_TRUE(LoadFontFace(&face, font.data(), (uint32_t)font.size(), 0));
  EXPECT_EQ(face.kern, 0u);  // no kern table: loads, and every pair is 0
  EXPECT_EQ(KernPair(&face, 1, 2), 0);
  EXPECT_FALSE(LoadFontFace(&face, font.data(), 11, 0));
  EXPECT_FALSE(LoadFontFace(&face, font.data(), 12, 0));  // a directory that does not fit
  std::vector<uint8_t> mac = ReadWholeFile(ReferenceFile("synthetic-mac-cmap.ttf"));
  EXPECT_FALSE(LoadFontFace(&face, mac.data(), (uint32_t)mac.size(), 0));
  // Each required table renamed in turn.
  for (const char* tag : {"head", "hhea", "maxp", "cmap", "loca", "glyf", "hmtx"}) {
    std::vector<uint8_t> copy = font;
    uint32_t tables = copy[4] << 8 | copy[5];
    for (uint32_t i = 0; i < tables; i++)
      if (memcmp(&copy[12 + i * 16], tag, 4) == 0) copy[12 + i * 16] = 'X';
    EXPECT_FALSE(LoadFontFace(&face, copy.data(), (uint32_t)copy.size(), 0)) << tag;
  }
  // A table that reaches past the end of the font.
  std::vector<uint8_t> longer = font;
  uint32_t tables = longer[4] << 8 | longer[5];
  for (uint32_t i = 0; i < tables; i++)
    if (memcmp(&longer[12 + i * 16], "glyf", 4) == 0) longer[12 + i * 16 + 12] = 0x01;  // + 16 MB
  EXPECT_FALSE(LoadFontFace(&face, longer.data(), (uint32_t)longer.size(), 0));

  // A refused font leaves its face empty (no data: the text drawing takes such a font slot as not
  // loaded), whether the refusal comes early or late in the reading.
  for (const std::vector<uint8_t>* refused : {&mac, &longer}) {
    ASSERT_TRUE(LoadFontFace(&face, font.data(), (uint32_t)font.size(), 7));
    EXPECT_FALSE(LoadFontFace(&face, refused->data(), (uint32_t)refused->size(), 7));
    EXPECT_EQ(face.data, nullptr);
    EXPECT_EQ(face.unitsPerEm, 0u);
    EXPECT_EQ(face.numGlyphs, 0u);
    EXPECT_EQ(face.cmapFormat, 0u);
  }
}

}  // namespace
