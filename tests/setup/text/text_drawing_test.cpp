// Text lines against the same lines composed by freetype-py from FreeType's own glyphs by the
// placement rules (pen rounding, kerning, baseline, the 16 outline offsets), and the UTF-8 rules.
#include "text/text_drawing.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "text_test_support.h"

namespace {

const char* const kSetupFonts[] = {
    "setup-font-0-dejavu-sans-bold.ttf", "setup-font-1-dejavu-sans.ttf", "setup-font-2-dejavu-serif-bold.ttf"};

// The three setup fonts as fonts 0, 1 and 2, loaded once.
void LoadSetupFonts() {
  // Static, so the bytes handed to LoadFontFace stay at the same address for the tests that
  // follow. A filled entry also marks its font as done, which lets every test call this function
  // first.
  static std::vector<uint8_t> bytes[3];
  UseMallocForText();
  for (uint32_t i = 0; i < 3; i++) {
    if (!bytes[i].empty()) continue;
    bytes[i] = ReadWholeFile(SetupFont(kSetupFonts[i]));
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(LoadFontFace(TextFont(i), bytes[i].data(), (uint32_t)bytes[i].size(), i));
  }
}

struct Picture {
  int32_t width, height;
  std::vector<uint32_t> pixels;
};

struct Difference {
  int worst = 0;
  double average = 0;  // over the pixels that either side changed
};

// Moves theirs right by shiftX before comparing, with background filling the columns that
// uncovers. Pixels that are background on both sides are left out, so a large empty picture cannot
// water down the average.
Difference Compare(const Picture& ours, const Picture& theirs, uint32_t background, int shiftX) {
  Difference d;
  long changed = 0;
  double sum = 0;
  for (int32_t y = 0; y < ours.height; y++)
    for (int32_t x = 0; x < ours.width; x++) {
      uint32_t a = ours.pixels[y * ours.width + x];
      int32_t tx = x - shiftX;
      uint32_t b = tx >= 0 && tx < theirs.width ? theirs.pixels[y * theirs.width + tx] : background;
      if (a == background && b == background) continue;
      changed++;
      // The three colour channels are compared separately. The worst is the largest single channel
      // difference; the average counts a pixel as the mean of its three, so differences of 6, 3
      // and 0 add 3.
      for (int shift : {16, 8, 0}) {
        int delta = abs((int)(a >> shift & 255) - (int)(b >> shift & 255));
        d.worst = std::max(d.worst, delta);
        sum += delta / 3.0;
      }
    }
  d.average = changed ? sum / changed : 0;
  return d;
}

TEST(TextDrawing, LinesMatchTheirFreeTypeComposition) {
  LoadSetupFonts();
  std::vector<uint8_t> file = ReadWholeFile(ReferenceFile("text-lines.bin"));
  ASSERT_GT(file.size(), 12u);
  size_t at = 0;
  // Copied with memcpy because the texts have any length, which leaves later numbers at unaligned
  // offsets. Each read moves the shared position, so the reads below must keep the file's order.
  auto u32 = [&]() {
    uint32_t v;
    memcpy(&v, &file[at], 4);
    at += 4;
    return v;
  };
  auto f32 = [&]() {
    float v;
    memcpy(&v, &file[at], 4);
    at += 4;
    return v;
  };
  // Declarators in one declaration are initialised from left to right, so several reads on one
  // line still follow the file's order. Function arguments would give no such guarantee.
  uint32_t cases = u32(), width = u32(), height = u32();
  ASSERT_GE(cases, 5u);
  for (uint32_t c = 0; c < cases; c++) {
    uint32_t font = u32();
    float size = f32(), scale = f32(), x = f32(), y = f32();
    uint32_t alignment = u32(), colour = u32(), outline = u32();
    float outlineWidth = f32(), opacity = f32();
    // This value is not used by the test, but must be read to reach the length after it.
    u32();
    uint32_t length = u32();
    // The text is stored by length, directly followed by the background colour and then the
    // picture's pixels.
    std::string text((const char*)&file[at], length);
    at += length;
    uint32_t background = u32();
    Picture theirs = {(int32_t)width, (int32_t)height, std::vector<uint32_t>(width * height)};
    memcpy(theirs.pixels.data(), &file[at], width * height * 4);
    at += width * height * 4;
    SCOPED_TRACE(text);

    Picture ours = {(int32_t)width, (int32_t)height, std::vector<uint32_t>(width * height, background)};
    DrawTarget target;
    InitDrawTarget(&target, ours.pixels.data(), (int32_t)width, (int32_t)height, scale);
    // A negative outline width in the file marks a plain line. Only that branch passes the opacity
    // on.
    if (outlineWidth >= 0)
      DrawText(&target, font, size, x, y, alignment, text.c_str(), colour, outline, outlineWidth);
    else
      DrawPlainText(&target, font, size, x, y, alignment, text.c_str(), colour, opacity);
    Difference same = Compare(ours, theirs, background, 0);
    // Printed for passing lines too, which shows how close each one is to the limits below.
    printf("%-50s worst %3d, average %.2f\n", text.c_str(), same.worst, same.average);
    EXPECT_LE(same.worst, 32);
    EXPECT_LE(same.average, 2.0);
    // One pixel off is far outside that: the comparison sees a misplaced glyph.
    for (int shift : {-1, 1}) EXPECT_GT(Compare(ours, theirs, background, shift).average, 8.0);
  }
}

TEST(TextDrawing, MeasureSumsAdvancesAndKerning) {
  LoadSetupFonts();
  const FontFace* face = TextFont(1);
  uint32_t a = GlyphIndex(face, 'A'), v = GlyphIndex(face, 'V');
  // Without kerning between these two letters the sum below would hold even if MeasureText ignored
  // kerning.
  ASSERT_NE(KernPair(face, a, v), 0);
  // The three advances and the two kerning pairs are summed in font units, then scaled by size
  // over units per em. In a font of 2048 units, a sum of 1024 would measure 10 at size 20.
  float expected =
      (GlyphAdvance(face, a) * 2.0f + GlyphAdvance(face, v) + KernPair(face, a, v) + KernPair(face, v, a)) * 20.0f /
      face->unitsPerEm;
  EXPECT_FLOAT_EQ(MeasureText(1, 20, "AVA"), expected);
  EXPECT_EQ(MeasureText(1, 20, ""), 0.0f);
  EXPECT_EQ(MeasureText(7, 20, "AVA"), 0.0f);  // no such font
  // Right and centred alignment put the line's end and middle at x.
  std::vector<uint32_t> left(200 * 40, 0), right(200 * 40, 0);
  DrawTarget l, r;
  InitDrawTarget(&l, left.data(), 200, 40, 1.0f);
  InitDrawTarget(&r, right.data(), 200, 40, 1.0f);
  // The left-aligned line starts at 150 - w, so it ends at 150. The right-aligned line given 150
  // and the centred one given 150 - w / 2 must then have the same start, and so the same pixels.
  float w = MeasureText(0, 16, "Tavern");
  DrawPlainText(&l, 0, 16, 150 - w, 30, kAlignLeft, "Tavern", 0xFFFFFF, 1);
  DrawPlainText(&r, 0, 16, 150, 30, kAlignRight, "Tavern", 0xFFFFFF, 1);
  EXPECT_EQ(left, right);
  // Clears the picture in place. The vector keeps its buffer, so r still points at it.
  std::fill(right.begin(), right.end(), 0);
  DrawPlainText(&r, 0, 16, 150 - w / 2, 30, kAlignCentre, "Tavern", 0xFFFFFF, 1);
  EXPECT_EQ(left, right);
}

// Draws one line in font 1 on a fixed background, so two texts can be compared as whole pictures.
// A negative clipX draws without a clip; otherwise only 20 columns from clipX are open.
std::vector<uint32_t> Drawn(const char* text, int32_t clipX = -1) {
  std::vector<uint32_t> pixels(160 * 30, 0x000080);
  DrawTarget target;
  InitDrawTarget(&target, pixels.data(), 160, 30, 1.0f);
  if (clipX >= 0) SetClip(&target, (float)clipX, 0, 20, 30);
  DrawPlainText(&target, 1, 18, 2, 22, kAlignLeft, text, 0xFFFF00, 1);
  return pixels;
}

// A stray or missing continuation byte draws the font's U+FFFD, and the text goes on.
TEST(TextDrawing, BadUtf8DrawsTheReplacementCharacter) {
  LoadSetupFonts();
  struct Case {
    const char* bad;
    const char* good;
  };
  // The literals are split because a hex escape takes every hex digit after it: written together,
  // the B or e that follows would become part of the escape.
  const Case cases[] = {
      {"A\x80"
       "B",
       "A\xEF\xBF\xBD"
       "B"},
      {"A\xC3"
       "B",
       "A\xEF\xBF\xBD"
       "B"},  // missing one
      {"A\xE2\x80"
       "B",
       "A\xEF\xBF\xBD"
       "B"},                               // missing the last of two
      {"A\xF0\x9F\x98", "A\xEF\xBF\xBD"},  // cut at the end
      {"\xBF\xBF"
       "e",
       "\xEF\xBF\xBD\xEF\xBF\xBD"
       "e"},                                                     // two strays
      {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"},  // valid stays valid
  };
  for (const Case& c : cases) EXPECT_EQ(Drawn(c.bad), Drawn(c.good)) << c.good;
  uint32_t used;
  // The lead byte gives 2 and the others 0x1C and 0x13, six bits each: 0x2000 + 0x700 + 0x13 =
  // 0x2713.
  EXPECT_EQ(NextCodePoint("\xE2\x9C\x93", &used), 0x2713u);
  EXPECT_EQ(used, 3u);
  EXPECT_EQ(NextCodePoint("\xC3"
                          "B",
                          &used),
            0xFFFDu);
  // Only the lead byte is consumed, so the B after it is decoded next as a character of its own.
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(NextCodePoint("\xF0\x9F\x98\x80", &used), 0x1F600u);
  EXPECT_EQ(used, 4u);
  // A character the font does not map draws glyph 0, its missing-glyph box.
  EXPECT_EQ(Drawn("A\xF0\x9F\x98\x80"
                  "B"),
            Drawn("A\xEE\x80\x80"
                  "B"));  // U+1F600 and U+E000: both unmapped
  // The equality above would also hold if unmapped characters drew nothing; this shows that the
  // box is really there.
  EXPECT_NE(Drawn("A\xF0\x9F\x98\x80"
                  "B"),
            Drawn("AB"));
}

TEST(TextDrawing, KeepsToTheClip) {
  LoadSetupFonts();
  std::vector<uint32_t> whole = Drawn("WWWWWWWWWW"), clipped = Drawn("WWWWWWWWWW", 30);
  for (int32_t y = 0; y < 30; y++)
    for (int32_t x = 0; x < 160; x++) {
      uint32_t p = clipped[y * 160 + x];
      // Columns 30 to 49 are open. Inside them the pixels must equal the unclipped drawing, so
      // clipping may neither move a glyph nor change its edge; everywhere else the background must
      // be untouched.
      if (x >= 30 && x < 50)
        EXPECT_EQ(p, whole[y * 160 + x]);
      else
        EXPECT_EQ(p, 0x000080u);
    }
}

}  // namespace
