// The text-line cache with a generated font: keys, slot choice, the measure and the pictures, whose
// compositing and 4 x 4 reduction are checked against ImageMagick's of the same glyph pictures, and
// the compositing also against the whole-number rules worked out by the fixture's generator.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "graphics/direct3d/frame_pacing.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/overlay/text_lines.h"
#include "menus/pages/host_page_state.h"
#include "runtime/platform.h"
#include "test_platform.h"
#include "text_fixture.inc"

namespace {

const char kTooManyLines[] = "WARN render: more than 72 lines of text at once: some are not drawn";

void ForgetTextLines() {
  for (TextLineSlot& slot : gTextLines.slots) {
    PageFree(slot.large.pixels, slot.largeCapacity * 4);
    PageFree(slot.small.pixels, slot.smallCapacity * 4);
  }
  gTextLines = {};
}

class TextLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetTextLines();
    gHostFont = {};
    for (uint32_t font = 0; font < kHostFontCount; font++) {
      HostPicture& atlas = gHostFont.atlases[font];
      atlas = {
          kFixtureAtlasWidth, kFixtureGlyphHeight, (uint32_t*)PageAlloc(kFixtureAtlasWidth * kFixtureGlyphHeight * 4)};
      memcpy(atlas.pixels, kFixtureAtlases[font], sizeof(kFixtureAtlases[font]));
    }
    gHostFont.glyphHeight = kFixtureGlyphHeight;
    for (const FixtureGlyph& glyph : kFixtureGlyphs) {
      gHostFont.glyphs[glyph.code - kHostGlyphFirst] = {
          (uint16_t)glyph.column, (uint16_t)glyph.width, (uint16_t)glyph.advance};
    }
    gHostPageState.hostFontReady.store(1);
    gFrameNumber.store(100);
    TakeTestLog();
  }
  void TearDown() override {
    ForgetTextLines();
    for (HostPicture& atlas : gHostFont.atlases) PageFree(atlas.pixels, atlas.width * atlas.height * 4);
    gHostFont = {};
    gHostPageState.hostFontReady.store(0);
    gTestSwitches = {};
    gFrameNumber.store(0);
  }
  const TextLineSlot& Slot(int32_t index) { return gTextLines.slots[index]; }
};

// Channels of two A8R8G8B8 texels differ by at most one step; colours count only where the texel
// is not transparent.
::testing::AssertionResult WithinOneStep(const char* what, const uint32_t* ours, const uint32_t* reference,
                                         uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    uint32_t alpha = reference[i] >> 24;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
      if (shift < 24 && alpha == 0) continue;
      int ourChannel = (int)((ours[i] >> shift) & 0xFF);
      int referenceChannel = (int)((reference[i] >> shift) & 0xFF);
      if (abs(ourChannel - referenceChannel) > 1) {
        char text[160];
        snprintf(text, sizeof(text), "%s texel %u: ours %08x, ImageMagick's %08x", what, i, ours[i], reference[i]);
        return ::testing::AssertionFailure() << text;
      }
    }
    // The cache never leaves colour in a transparent texel.
    if (alpha == 0 && ours[i] != 0 && (ours[i] >> 24) == 0) {
      return ::testing::AssertionFailure() << what << " texel " << i << " is transparent but not 0";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(TextLinesTest, LinesMatchImageMagicksCompositingAndReduction) {
  for (const FixtureLine& line : kFixtureLines) {
    SCOPED_TRACE(testing::Message() << "line \"" << line.text << "\" font " << line.font);
    int32_t index = CacheTextLine(line.text, line.font);
    ASSERT_GE(index, 0);
    const TextLineSlot& slot = Slot(index);
    EXPECT_EQ(slot.key, line.key);
    EXPECT_EQ(TextLineKey(line.text, line.font), line.key);
    ASSERT_EQ(slot.large.width, line.width);
    ASSERT_EQ(slot.large.height, kFixtureGlyphHeight);
    ASSERT_EQ(slot.small.width, line.width / 4);
    ASSERT_EQ(slot.small.height, (kFixtureGlyphHeight + 3) / 4);  // the last block holds 2 rows
    EXPECT_TRUE(WithinOneStep("large", slot.large.pixels, line.large, line.width * kFixtureGlyphHeight));
    for (uint32_t i = 0; i < line.width * kFixtureGlyphHeight; i++) {
      ASSERT_EQ(slot.large.pixels[i], line.whole[i]) << "texel " << i << " of the whole-number compositing";
    }
    EXPECT_TRUE(WithinOneStep("small", slot.small.pixels, line.small, slot.small.width * slot.small.height));
  }
}

TEST_F(TextLinesTest, ACodeOutsideThePrintableRangeDrawsExactlyAsAQuestionMark) {
  const char* const others[] = {"A\001B\303", "A\177B\037", "A\377B\200"};
  const TextLineSlot& plain = Slot(CacheTextLine("A?B?", 0));
  for (const char* text : others) {
    int32_t index = CacheTextLine(text, 0);
    ASSERT_GE(index, 0);
    const TextLineSlot& slot = Slot(index);
    EXPECT_NE(slot.key, plain.key);
    ASSERT_EQ(slot.large.width, plain.large.width);
    EXPECT_EQ(memcmp(slot.large.pixels, plain.large.pixels, plain.large.width * plain.large.height * 4), 0);
    EXPECT_EQ(memcmp(slot.small.pixels, plain.small.pixels, plain.small.width * plain.small.height * 4), 0);
  }
}

TEST_F(TextLinesTest, AnEmptyTextIsFourTexelsWideAndClear) {
  int32_t index = CacheTextLine("", 0);
  ASSERT_GE(index, 0);
  const TextLineSlot& slot = Slot(index);
  EXPECT_EQ(slot.large.width, 4u);
  EXPECT_EQ(slot.small.width, 1u);
  EXPECT_EQ(slot.small.height, 3u);
  for (uint32_t i = 0; i < 4 * kFixtureGlyphHeight; i++) EXPECT_EQ(slot.large.pixels[i], 0u);
  for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(slot.small.pixels[i], 0u);
}

TEST_F(TextLinesTest, TheSameTextInTwoFontsTakesTwoSlotsAndAHitKeepsItsSlot) {
  int32_t first = CacheTextLine("AB", 0);
  int32_t second = CacheTextLine("AB", 1);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_NE(first, second);
  gFrameNumber.store(104);
  EXPECT_EQ(CacheTextLine("AB", 1), second);
  EXPECT_EQ(Slot(second).lastUse, 104u);
  EXPECT_EQ(Slot(first).lastUse, 100u);
}

TEST_F(TextLinesTest, WithoutTheFontNothingIsCached) {
  gHostPageState.hostFontReady.store(0);
  EXPECT_EQ(CacheTextLine("AB", 0), -1);
  for (const TextLineSlot& slot : gTextLines.slots) EXPECT_EQ(slot.key, 0u);
}

// 72 lines in use: lines stay until another needs their slot, which goes to the one used longest
// ago once it has been unused for more than 8 frames; before that the extra lines are refused, with
// five warnings in the run.
TEST_F(TextLinesTest, SlotsAreReusedOnlyAfterEightIdleFramesOldestFirst) {
  std::vector<std::string> texts;
  std::vector<int32_t> slots;
  for (uint32_t i = 0; i < kTextLineSlotCount; i++) {
    texts.push_back("A" + std::to_string(i));
    gFrameNumber.store(i == 30 || i == 40 ? 97 : 100);  // 30 and 40 tie as the oldest
    slots.push_back(CacheTextLine(texts.back().c_str(), 0));
    ASSERT_EQ(slots.back(), (int32_t)i);
  }
  gFrameNumber.store(108);                // 100 + 8 is not below 108: the lines of frame 100 are still in use
  EXPECT_EQ(CacheTextLine("B0", 0), 30);  // 97 + 8 < 108
  EXPECT_EQ(CacheTextLine("B1", 0), 40);
  for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(CacheTextLine(("C" + std::to_string(i)).c_str(), 0), -1);
  std::vector<std::string> log = TakeTestLog();
  EXPECT_EQ(CountLogLines(log, kTooManyLines), 5u);
  EXPECT_EQ(gTextLines.refusals, 6u);
  // A line unused for 8 frames is still where it was.
  EXPECT_EQ(CacheTextLine(texts[5].c_str(), 0), 5);
  EXPECT_EQ(Slot(5).lastUse, 108u);
  gFrameNumber.store(109);
  EXPECT_EQ(CacheTextLine("D0", 0), 0);  // the first of the oldest stale ones
  EXPECT_EQ(CacheTextLine("D1", 0), 1);
  EXPECT_EQ(CacheTextLine(texts[5].c_str(), 0), 5);
  EXPECT_EQ(CountLogLines(TakeTestLog(), kTooManyLines), 0u);
}

TEST_F(TextLinesTest, AFailedAllocationLeavesTheSlotEmptyAndTheLineUndrawn) {
  int32_t small = CacheTextLine("AB", 0);
  ASSERT_EQ(small, 0);
  gTestSwitches.refusePagesFrom = 1;  // every allocation from here on
  EXPECT_EQ(CacheTextLine("WAW?B WAW?B WAW?B", 0), -1);
  const TextLineSlot& refused = Slot(1);
  EXPECT_EQ(refused.key, 0u);
  EXPECT_EQ(refused.large.pixels, nullptr);
  EXPECT_EQ(refused.small.pixels, nullptr);
  EXPECT_EQ(refused.largeCapacity, 0u);
  EXPECT_EQ(CountLogLines(TakeTestLog(), "WARN render: no memory for a 92x10 line of text: it is not drawn"), 1u);
  EXPECT_EQ(gTextLines.refusals, 1u);
  // A slot whose buffers must grow loses its line too, and is empty for the next one.
  gFrameNumber.store(200);
  for (uint32_t i = 1; i < kTextLineSlotCount; i++) {
    gTextLines.slots[i].key = 0x100 + i * 2 + 1;  // in use, more recently than slot 0
    gTextLines.slots[i].lastUse = 150;
  }
  EXPECT_EQ(CacheTextLine("WAW?B WAW?B WAW?B", 0), -1);
  EXPECT_EQ(Slot(0).key, 0u);
  EXPECT_EQ(Slot(0).large.pixels, nullptr);
  EXPECT_EQ(gTextLines.refusals, 2u);
  gTestSwitches.refusePagesFrom = 0;
  EXPECT_EQ(CacheTextLine("AB", 0), 0);
  EXPECT_NE(Slot(0).large.pixels, nullptr);
}

// The advances come from font.txt: one glyph that claims to move the pen 60000 texels gives a line
// no wider than 16384, and what lies past it is not drawn.
TEST_F(TextLinesTest, AHugeAdvanceIsCappedAndWhatLiesBeyondIsNotDrawn) {
  gHostFont.glyphs['Z' - kHostGlyphFirst] = {6, 7, 60000};  // the picture of "A"
  int32_t index = CacheTextLine("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", 0);
  ASSERT_GE(index, 0);
  const TextLineSlot& slot = Slot(index);
  EXPECT_EQ(slot.large.width, kTextLineMaxWidth);
  EXPECT_EQ(slot.small.width, kTextLineMaxWidth / 4);
  EXPECT_GE(slot.largeCapacity, kTextLineMaxWidth * kFixtureGlyphHeight);
  uint32_t drawn = 0;
  for (uint32_t row = 0; row < kFixtureGlyphHeight; row++) {
    for (uint32_t x = 0; x < slot.large.width; x++) {
      if (slot.large.pixels[row * slot.large.width + x] != 0) {
        EXPECT_LT(x, 7u) << "row " << row;
        drawn++;
      }
    }
  }
  EXPECT_GT(drawn, 0u);
}

// A glyph table that points past its atlas reads nothing outside it.
TEST_F(TextLinesTest, GlyphColumnsPastTheAtlasAreNotRead) {
  gHostFont.glyphs['Z' - kHostGlyphFirst] = {(uint16_t)(kFixtureAtlasWidth - 2), 9, 9};
  int32_t index = CacheTextLine("Z", 0);
  ASSERT_GE(index, 0);
  const TextLineSlot& slot = Slot(index);
  ASSERT_EQ(slot.large.width, 12u);
  for (uint32_t row = 0; row < kFixtureGlyphHeight; row++) {
    for (uint32_t x = 0; x < 12; x++) {
      uint32_t expected = 0;
      if (x < 2) {
        uint32_t source = kFixtureAtlases[0][row * kFixtureAtlasWidth + kFixtureAtlasWidth - 2 + x];
        expected = (source >> 24) != 0 ? source : 0;
      }
      EXPECT_EQ(slot.large.pixels[row * 12 + x], expected) << "row " << row << " column " << x;
    }
  }
}
