// The setup's start loads its three embedded fonts as fonts 0, 1 and 2: the bytes the program
// carries are the files of setup/fonts, FreeType maps their characters as our faces do, and a
// line drawn in each has ink.
#include <gtest/gtest.h>

#include "setup_hooks.h"
#include "text/text_drawing.h"
#include "text_test_support.h"

namespace {

const char* const kFontFiles[] = {
    "setup-font-0-dejavu-sans-bold.ttf", "setup-font-1-dejavu-sans.ttf", "setup-font-2-dejavu-serif-bold.ttf"};

TEST(SetupFonts, TheStartLoadsTheThreeFontsAsFontsZeroToTwo) {
  UseMallocForText();
  LoadSetupFonts();
  for (uint32_t i = 0; i < kTextFontCount; i++) {
    SCOPED_TRACE(kFontFiles[i]);
    const FontFace* face = TextFont(i);
    ASSERT_NE(face->data, nullptr) << "font " << i << " was not loaded";
    EXPECT_EQ(face->fontIndex, i);
    std::vector<uint8_t> file = ReadWholeFile(SetupFont(kFontFiles[i]));
    ASSERT_EQ(face->size, file.size());
    EXPECT_EQ(std::vector<uint8_t>(face->data, face->data + face->size), file);

    FreeTypeFont* freeType = OpenFreeType(SetupFont(kFontFiles[i]));
    for (uint32_t c : {0x4Bu, 0x65u, 0x20u, 0xE4u, 0x2026u, 0x2713u, 0xFFFDu})
      EXPECT_EQ(GlyphIndex(face, c), FreeTypeCharIndex(freeType, c)) << "U+" << std::hex << c;
    CloseFreeType(freeType);

    std::vector<uint32_t> pixels(200 * 40, 0);
    DrawTarget target;
    InitDrawTarget(&target, pixels.data(), 200, 40, 1.3f);
    DrawPlainText(&target, i, 16, 4, 24, kAlignLeft, "Kerbwick", 0xFFFFFF, 1.0f);
    uint32_t lit = 0;
    for (uint32_t pixel : pixels) lit += pixel != 0;
    EXPECT_GT(lit, 100u);
    EXPECT_GT(MeasureText(i, 16, "Kerbwick"), 40.0f);
  }
}

}  // namespace
