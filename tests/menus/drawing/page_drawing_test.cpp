// The page pieces read back as recorded quads (tag and rectangle in page space, on a 640 x 480
// target) with a font of known advances and pictures of known sizes. Every expected position is
// worked out here from the page rules, never taken from the drawing code; the arrows are compared
// with ImageMagick's quarter turns of the same picture.
#include <gtest/gtest.h>

#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "arrow_fixture.inc"
#include "graphics/device_state.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/frame_recording.h"
#include "graphics/host_resource.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/overlay/overlay_drawing.h"
#include "graphics/overlay/text_lines.h"
#include "graphics_fixture.h"
#include "menus/drawing/page_drawing.h"
#include "menus/mouse/menu_hit_regions.h"
#include "menus/pages/host_page_state.h"
#include "render_thread_stand_in.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "test_platform.h"

namespace {

// The fixture font: 8 rows high, so a line is 2 page units high. Advances in font units (4 to a
// page unit): blank 4, "i" 4, "W" 12 with a glyph 20 wide (it reaches 8 past its advance), every
// other character 8.
enum : uint32_t { kGlyphRows = 8, kAtlasWidth = 24, kLineHeight = 2 };

uint32_t Advance(char c) { return c == ' ' || c == 'i' ? 4 : c == 'W' ? 12 : 8; }
// A blank has no glyph, W is wider than its advance and the rest fill theirs exactly, so W is the
// only character that can add an overhang to a line.
uint32_t GlyphWidth(char c) { return c == 'W' ? 20 : c == ' ' ? 0 : Advance(c); }

// The page rule: ((advances + the last character's overhang) + 3) / 4, times the scale.
float RuleWidth(const std::string& text, float scale) {
  uint32_t sum = 0;
  for (char c : text) sum += Advance(c);
  // Only the last character's overhang counts. "W" alone is 12 + 8 = 20 font units, which makes 5
  // page units where its advance would give 3.
  if (!text.empty() && GlyphWidth(text.back()) > Advance(text.back())) {
    sum += GlyphWidth(text.back()) - Advance(text.back());
  }
  // The division rounds up in whole page units before the scale is applied. This font's sums are
  // all multiples of 4, so the rounding changes nothing here.
  return (float)((sum + 3) / 4) * scale;
}
// A cached line is at least one unit wide.
float LineWidth(const std::string& text) {
  // Only the empty text falls under the limit; a single blank or "i" is already one unit wide.
  float width = RuleWidth(text, 1.0f);
  return width < 1.0f ? 1.0f : width;
}

// One recorded quad by its top-left and bottom-right corners, with the texture key of stage 0 as
// its tag. The tag tells which picture or line of text was drawn.
struct Rect {
  uint32_t tag;
  float x0, y0, x1, y1;
  float Width() const { return x1 - x0; }
  float Height() const { return y1 - y0; }
  float MidX() const { return (x0 + x1) / 2.0f; }
  float MidY() const { return (y0 + y1) / 2.0f; }
};

// The frame's quads: a draw state and two triangles each; the first triangle holds the top-left,
// top-right and bottom-right corners.
std::vector<Rect> Quads() {
  const RecordedFrame* frame = FrameBeingRecorded();
  std::vector<Rect> quads;
  // Entries lie end to end and differ in length, so the size in each one is the only way to the
  // next.
  for (uint32_t offset = 0; offset < frame->used;) {
    const RenderCommand* entry = (const RenderCommand*)(frame->commands + offset);
    if (entry->kind == kCmdDrawState) {
      const auto* state = (const CmdDrawStatePayload*)(entry + 1);
      // Steps over the whole draw state entry and then 8 bytes of header to reach the payload of
      // the entry after it. This relies on a triangle following directly on its draw state.
      const auto* triangle = (const CmdTrianglePayload*)((const uint8_t*)entry + entry->size + 8);
      // Corners 0 and 2 are opposite, so they give the full rectangle and the second triangle need
      // not be read.
      const float* a = triangle->vertices[0].values;
      const float* c = triangle->vertices[2].values;
      quads.push_back({state->state.stages[0].key, a[0], a[1], c[0], c[1]});
    }
    offset += entry->size;
  }
  return quads;
}

bool IsText(const Rect& quad) { return (quad.tag & 0xFF000000) == 0x6A000000; }

// The low 24 bits of the line's key under a top byte of 0x6A. The key depends on text and font, so
// comparing tags checks both without reading pixels.
uint32_t TextTag(const char* text, uint32_t font) { return (TextLineKey(text, font) & 0xFFFFFF) | 0x6A000000; }

// Tags must match exactly, while positions may differ by a thousandth, which absorbs the float
// rounding of centring and scaling.
void ExpectRect(const Rect& quad, uint32_t tag, float x0, float y0, float width, float height) {
  EXPECT_EQ(quad.tag, tag) << std::hex << quad.tag << " against " << tag;
  EXPECT_NEAR(quad.x0, x0, 1e-3f) << "left of " << std::hex << tag;
  EXPECT_NEAR(quad.y0, y0, 1e-3f) << "top of " << std::hex << tag;
  EXPECT_NEAR(quad.Width(), width, 1e-3f) << "width of " << std::hex << tag;
  EXPECT_NEAR(quad.Height(), height, 1e-3f) << "height of " << std::hex << tag;
}

// A line of text centred on (x, y) at scale.
void ExpectLine(const Rect& quad, const std::string& text, uint32_t font, float x, float y, float scale) {
  SCOPED_TRACE("line \"" + text + "\"");
  // The least width of one unit applies before the scale. "ABCDEFGHIJ" is 20 units, so at 0.75 its
  // quad is 15 wide and 1.5 high.
  float width = LineWidth(text) * scale;
  float height = (float)kLineHeight * scale;
  ExpectRect(quad, TextTag(text.c_str(), font), x - width / 2.0f, y - height / 2.0f, width, height);
}

// The drawing code works on global state: the device, overlay, font, picture tables, hit regions
// and settings. Each test therefore starts from a known set and puts it back afterwards, or the
// result would depend on which test ran before.
class PageDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRenderThreadIdle();
    ResetRecordingForTest();
    TakeTestLog();
    gDevice = {};
    target = MakeTestResource(kResourceSurface, 640, 480, 0x1E);
    gDevice.backBuffer = target;
    gOverlay = {kOverlayFirstPageSlot, 0, 1.0f};
    ClearPictures();
    for (uint32_t font = 0; font < kHostFontCount; font++) {
      HostPicture& atlas = gHostFont.atlases[font];
      atlas = {kAtlasWidth, kGlyphRows, (uint32_t*)PageAlloc(kAtlasWidth * kGlyphRows * 4)};
      // Solid white will do for an atlas, since text is checked by tag and rectangle and never by
      // its pixels.
      for (uint32_t i = 0; i < kAtlasWidth * kGlyphRows; i++) atlas.pixels[i] = 0xFFFFFFFF;
    }
    gHostFont.glyphHeight = kGlyphRows;
    // The printable ASCII characters, stored from kHostGlyphFirst on. They differ only in width
    // and advance.
    for (uint32_t code = 32; code < 127; code++) {
      gHostFont.glyphs[code - kHostGlyphFirst] = {0, (uint16_t)GlyphWidth((char)code), (uint16_t)Advance((char)code)};
    }
    // Set once the atlases and glyphs are filled in. Clearing it later is how a test plays a
    // missing font.
    gHostPageState.hostFontReady.store(1);
    // Hit regions are stamped with this number, and the pointer tests count their age from 500.
    gFrameNumber.store(500);
    // A fixed choice keeps the prompts independent of the automatic one; tests for other styles
    // change it themselves.
    gHostSettings.buttonPrompts = kPromptsXbox;
    gHostSettings.stickLook = 1;
  }
  void TearDown() override {
    // Drawing calls change the scale for a while and must restore it. One left behind would resize
    // whatever text is drawn next.
    EXPECT_EQ(gOverlay.textScale, 1.0f) << "the text scale is back at rest";
    // The cached lines own their pixels. They are freed by capacity, counted in pixels of 4 bytes,
    // and not by the size of the line now held.
    for (TextLineSlot& slot : gTextLines.slots) {
      PageFree(slot.large.pixels, slot.largeCapacity * 4);
      PageFree(slot.small.pixels, slot.smallCapacity * 4);
    }
    // Emptied after the frees, so that a later test with the same text and font cannot find a line
    // whose pixels are gone.
    gTextLines = {};
    for (HostPicture& atlas : gHostFont.atlases) PageFree(atlas.pixels, atlas.width * atlas.height * 4);
    gHostFont = {};
    gHostPageState.hostFontReady.store(0);
    // Takes the copies out of the global tables first, so none of them still points at pixels when
    // the loop below frees them.
    ClearPictures();
    for (HostPicture& picture : pictures) PageFree(picture.pixels, picture.width * picture.height * 4);
    pictures.clear();
    gOverlay = {kOverlayFirstPageSlot, 0, 1.0f};
    gFrameNumber.store(0);
    gHostSettings.buttonPrompts = kPromptsAuto;
    gHostSettings.stickLook = 1;
    // Lets go of the back buffer before the resource behind it is freed.
    gDevice = {};
    FreeTestResource(target);
    ResetRecordingForTest();
  }
  // The tables hold copies of pictures that the fixture's own list frees, so they are only zeroed.
  // The turned arrows are different: MakeScrollArrows allocates them and nothing else keeps them,
  // so their pixels are freed here.
  static void ClearPictures() {
    memset(gControlsPagePictures, 0, sizeof(gControlsPagePictures));
    memset(gPromptPictureSet, 0, sizeof(gPromptPictureSet));
    memset((void*)&gNamedPictures, 0, sizeof(gNamedPictures));
    for (HostPicturePair* pair : {&gScrollArrows.up, &gScrollArrows.down}) {
      for (HostPicture* picture : {&pair->plain, &pair->hi}) {
        // The arrows exist only in tests that built them, and hi only if the source picture had
        // one.
        if (picture->pixels != nullptr) PageFree(picture->pixels, picture->width * picture->height * 4);
      }
    }
    // MakeScrollArrows keeps arrows it has already made, so they must be forgotten here for the
    // next test to get its own.
    gScrollArrows = {};
    gMenuHitRegions.count = 0;
  }
  // The list keeps the pointer and size for TearDown, and the caller gets a copy to put into a
  // table. Pixels are not filled in; a test that compares them writes them itself.
  HostPicture Picture(uint32_t width, uint32_t height) {
    HostPicture picture = {width, height, (uint32_t*)PageAlloc(width * height * 4)};
    pictures.push_back(picture);
    return picture;
  }
  // A Controls picture by name, width x height.
  void Load(const char* name, uint32_t width, uint32_t height) {
    int32_t index = ControlsPictureIndex(name);
    // An ASSERT in a helper leaves only the helper. It still keeps a name outside the table, index
    // -1, from being used as an array index.
    ASSERT_GE(index, 0) << name;
    gControlsPagePictures[index].plain = Picture(width, height);
  }
  HostResource* target = nullptr;
  std::deque<HostPicture> pictures;
};

}  // namespace

TEST_F(PageDrawingTest, PicturesAreFoundByTheirNamesInTableOrder) {
  struct Case {
    const char* name;
    int32_t index;
  };
  // The indices matter beyond the lookup, because a drawn picture's tag is 0x60000000 plus its
  // index. Names match whole and with their case: a prefix, a trailing blank or capitals find
  // nothing.
  const Case cases[] = {{"xb_a", 0},
                        {"xb_view", 14},
                        {"ps_cross", 15},
                        {"key_a", 30},
                        {"or", 41},
                        {"arrow_right", 47},
                        {"key_mouse", 55},
                        {"sw_a", 56},
                        {"sw_minus", 72},
                        {"xb", -1},
                        {"xb_a ", -1},
                        {"", -1},
                        {"XB_A", -1}};
  for (const Case& c : cases) EXPECT_EQ(ControlsPictureIndex(c.name), c.index) << c.name;
}

TEST_F(PageDrawingTest, TheFrameIsTheBackdropThenTheBigSignOrTheBoardThenTheTitle) {
  HostPicturePair title = {Picture(90, 25), {}};
  // Without either sign: the backdrop and the title.
  DrawPageFrame(target, &title, kTitleTagCheats);
  std::vector<Rect> quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  ExpectRect(quads[0], 0x62100000, 0, 0, 640, 480);
  // The title keeps its own size, 90 x 25, centred on (320, 57.5).
  ExpectRect(quads[1], 0x6B000005, 320 - 45, 57.5f - 12.5f, 90, 25);
  EXPECT_EQ(gOverlay.layoutMode, (uint32_t)kOverlayLayoutCentre);

  // The board at the text scale: centred at x 325.5, its top at 73 + h / 2 - h x s / 2.
  ResetRecordingForTest();
  gNamedPictures.difficulty[0] = Picture(300, 200);
  // The board grows about its own centre, (325.5, 173): 300 x 200 becomes 360 x 240 and its top
  // moves from 73 to 53.
  gOverlay.textScale = 1.2f;
  DrawPageFrame(target, &title, kTitleTagWelcome);
  gOverlay.textScale = 1.0f;
  quads = Quads();
  ASSERT_EQ(quads.size(), 3u);
  ExpectRect(quads[1], 0x62000000, 325.5f - 180, 73 + 100 - 120, 360, 240);
  EXPECT_EQ(quads[2].tag, 0x6B000008u);

  // The big sign takes the board's place; a title that did not load is left out.
  ResetRecordingForTest();
  // The board is still loaded from the step above, which makes this a test of which sign wins.
  gNamedPictures.pageTitles[kTitleBigSign].plain = Picture(64, 48);
  HostPicturePair missing = {};
  DrawPageFrame(target, &missing, kTitleTagSupport);
  quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  // The sign is stretched to a fixed 600 x 440, whatever the size of its picture (64 x 48 here).
  ExpectRect(quads[1], 0x6B000006, 20, 8, 600, 440);
}

TEST_F(PageDrawingTest, FittedTextShrinksOnlyWhenWider) {
  struct Case {
    const char* text;
    float maxWidth;
    float scale;  // DrawTextFittedMiddle's; 0 for DrawTextFitted
    float expectedScale;
  };
  // "ABCDEFGHIJ" is 20 units wide.
  const Case cases[] = {
      {"ABCDEFGHIJ", 30, 0, 1.0f},
      {"ABCDEFGHIJ", 20, 0, 1.0f},
      {"ABCDEFGHIJ", 15, 0, 0.75f},
      {"ABCDEFGHIJ", 50, 2.0f, 2.0f},
      {"ABCDEFGHIJ", 30, 2.0f, 1.5f},
      {"ABCDEFGHIJ", 10, 0.4f, 0.4f},
  };
  // Text too wide gets maxWidth / width as its scale: 15 / 20 = 0.75, and 30 / 20 = 1.5 where 2
  // was asked for. Text that fits is never enlarged: at 0.4 it takes 8 of the 10 units and stays
  // at 0.4.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxWidth << " " << c.scale);
    ResetRecordingForTest();
    if (c.scale == 0) {
      DrawTextFitted(target, c.text, 100, 200, c.maxWidth, 1);
    } else {
      DrawTextFittedMiddle(target, c.text, 200, c.maxWidth, c.scale, 1);
    }
    EXPECT_EQ(gOverlay.textScale, 1.0f);
    std::vector<Rect> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // DrawTextFitted centres on the x it is given, here 100; DrawTextFittedMiddle takes no x and
    // uses the page's middle, 320.
    ExpectLine(quads[0], c.text, 1, c.scale == 0 ? 100.0f : 320.0f, 200, c.expectedScale);
  }
}

TEST_F(PageDrawingTest, ACaptionTakesOneLineOrSplitsAtTheBlankNearestItsMiddle) {
  struct Case {
    const char* what;
    std::string text;
    std::string first, second;  // empty second: one line
  };
  // Every character but the blank and W is 2 units wide: 272 at 0.8 is 170 of them.
  std::string longWord(180, 'B');
  // 170 letters and two blanks make 342 units, just over the 340 that come down to 272 at 0.8. It
  // would have to split if an end blank counted.
  std::string edgeBlanks = " " + std::string(170, 'F') + " ";
  // With the next line this pins the length limit: both texts have one blank and are too wide, and
  // a single character decides between one line and two.
  std::string tooLong = std::string(100, 'E') + " " + std::string(99, 'E');  // 200 characters
  std::string longest = std::string(99, 'E') + " " + std::string(99, 'E');   // 199 characters
  // The blanks are at 61 and 128 in 189 characters, both 33.5 from the middle at 94.5, so the
  // first must win.
  std::string tie = std::string(61, 'C') + " " + std::string(66, 'C') + " " + std::string(60, 'C');
  // The blanks are at 30 and 141 in 182 characters, 61 and 50 from the middle at 91, so the second
  // wins.
  std::string nearer = std::string(30, 'D') + " " + std::string(110, 'D') + " " + std::string(40, 'D');
  // 140 W are (140 x 12 + 8) / 4 = 422 units, about 287 at 0.68 and so over the 272 allowed.
  std::string wideHalf = std::string(140, 'W') + " " + std::string(20, 'A');
  const Case cases[] = {
      {"fits at 0.8", "Fits well", "Fits well", ""},
      {"too wide without a blank: one shrunk line", longWord, longWord, ""},
      {"blanks only at the ends count as none", edgeBlanks, edgeBlanks, ""},
      {"200 characters: one line", tooLong, tooLong, ""},
      {"199 characters still split", longest, std::string(99, 'E'), std::string(99, 'E')},
      {"two characters", "Ab", "Ab", ""},
      {"one blank", std::string(100, 'C') + " " + std::string(90, 'C'), std::string(100, 'C'), std::string(90, 'C')},
      {"two blanks as near the middle: the first",
       tie,
       std::string(61, 'C'),
       std::string(66, 'C') + " " + std::string(60, 'C')},
      {"the nearer of two blanks", nearer, std::string(30, 'D') + " " + std::string(110, 'D'), std::string(40, 'D')},
      {"a half too wide at 0.68 is fitted to 272", wideHalf, std::string(140, 'W'), std::string(20, 'A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRecordingForTest();
    DrawRowCaption(target, c.text.c_str());
    std::vector<Rect> quads = Quads();
    if (c.second.empty()) {
      ASSERT_EQ(quads.size(), 1u);
      float width = LineWidth(c.text);
      // A single line stays at full size up to 272 units and is shrunk to exactly 272 beyond that.
      ExpectLine(quads[0], c.text, 2, 320, 367, width > 272 ? 272 / width : 1.0f);
      continue;
    }
    ASSERT_EQ(quads.size(), 2u);
    float wider = std::max(LineWidth(c.first), LineWidth(c.second));
    // Both halves share one scale, set by the wider of them. With the 422 unit half that is 272 /
    // 422, about 0.645, even though the other half is only 40 units wide.
    float scale = wider * 0.68f > 272 ? 272 / wider : 0.68f;
    // The two lines sit 8 above and 5 below the place of a single line.
    ExpectLine(quads[0], c.first, 2, 320, 359, scale);
    ExpectLine(quads[1], c.second, 2, 320, 372, scale);
  }
}

TEST_F(PageDrawingTest, AParagraphWrapsGreedilyAndAWideWordStandsAlone) {
  // Width 40 at scale 1: "AAAA" is 8 units, a blank 1.
  std::string wide(30, 'W');  // 30 x 12 + 8 font units: 92 units, wider than the paragraph
  // The three blanks before the wide word count as one break: they add neither width nor an empty
  // line.
  std::string text = "AAAA BBBB CCCC DDDD EEEE   " + wide + " FF";
  float y = DrawWrappedText(target, text.c_str(), 100, 40, 1.0f, 0, 12);
  std::vector<Rect> quads = Quads();
  // "AAAA BBBB CCCC DDDD" is 37 units; with " EEEE" it would be 47.
  const char* const lines[] = {"AAAA BBBB CCCC DDDD", "EEEE", nullptr, "FF"};
  // The wide word is neither broken nor shrunk. It gets a line to itself at full scale, 92 units
  // in a paragraph of 40, and the text after it starts a new line.
  ASSERT_EQ(quads.size(), 4u);
  for (uint32_t i = 0; i < 4; i++) {
    std::string line = lines[i] != nullptr ? lines[i] : wide;
    ExpectLine(quads[i], line, 0, 320, 100 + 12.0f * i, 1.0f);
  }
  // The returned y is where a next line would go: four lines of 12 below 100.
  EXPECT_EQ(y, 148.0f);

  // At scale 2 the same widths double; the line keeps 159 characters of a longer word.
  ResetRecordingForTest();
  std::string huge(200, 'G');
  y = DrawWrappedText(target, ("AA BB " + huge).c_str(), 50, 100, 2.0f, 1, 20);
  quads = Quads();
  // The 41 characters past the 159 kept are dropped, not carried on to a third line.
  ASSERT_EQ(quads.size(), 2u);
  ExpectLine(quads[0], "AA BB", 1, 320, 50, 2.0f);
  ExpectLine(quads[1], huge.substr(0, 159), 1, 320, 70, 2.0f);
  EXPECT_EQ(y, 90.0f);

  // Blanks alone are an empty line: nothing to see, one step down.
  ResetRecordingForTest();
  EXPECT_EQ(DrawWrappedText(target, "   ", 30, 100, 1.0f, 0, 10), 40.0f);
  EXPECT_TRUE(Quads().empty());
}

TEST_F(PageDrawingTest, APictureRowStepsByWidthPlusFiveAndFiveForAMissingPicture) {
  Load("xb_a", 20, 10);
  Load("xb_b", 12, 30);
  // xb_x is in the table but not loaded; "nothing" is not in the table.
  DrawPictureRow(target, "  xb_a xb_x nothing xb_b  xb_a", 100, 200);
  std::vector<Rect> quads = Quads();
  // A name that cannot be drawn leaves no quad, and the rest of the row still follows.
  ASSERT_EQ(quads.size(), 3u);
  ExpectRect(quads[0], 0x60000000, 100, 195, 20, 10);
  // xb_a moves the row on by 20 + 5, and the two names that draw nothing add just 5 between them.
  // Each picture is centred on y 200 by its own height, so the 30 high one starts at 185.
  ExpectRect(quads[1], 0x60000001, 100 + 25 + 5, 185, 12, 30);
  ExpectRect(quads[2], 0x60000000, 100 + 25 + 5 + 17, 195, 20, 10);
}

namespace {

// The legend rows from the page rules, one table per pad: the picture names each row must show.
struct LegendCase {
  uint32_t layout;
  LegendStyle style;
  int stickLook;
  bool switchALoaded;
  std::vector<std::string> rows;
};

// Puts the pad's prefix before each token except "or", a picture all the pads share. "r2 or rs_up"
// with "ps" becomes "ps_r2 or ps_rs_up".
std::string Names(const char* prefix, const std::string& tokens) {
  std::string out, token;
  auto flush = [&] {
    if (token.empty()) return;
    if (!out.empty()) out += " ";
    out += token == "or" ? token : std::string(prefix) + "_" + token;
    token.clear();
  };
  // The added blank closes the last token, which would otherwise be lost. The cast gives both
  // sides of the conditional the type void.
  for (char c : tokens + " ") c == ' ' ? flush() : (void)(token += c);
  return out;
}

}  // namespace

TEST_F(PageDrawingTest, TheLegendShowsEachLayoutInEachPadsPictures) {
  // Every picture loaded, widths by index so that a wrong name shows in the positions as well.
  for (uint32_t i = 0; i < kControlsPagePictureCount; i++) {
    // Widths run from 6 to 10 and repeat every five indices, so neighbours in the table always
    // differ in width.
    gControlsPagePictures[i].plain = Picture(6 + i % 5, 8);
  }
  // The rows written in each pad's own words, stick_look on.
  const std::vector<std::string> xbox[3] = {
      {"dpad or ls", "rt or rs_up", "lt or rs_down", "x", "a", "l3", "rs", "y", "view", "menu", "dpad_up"},
      {"dpad or ls", "a or rs_up", "b or rs_down", "x or rt", "lt", "lb", "rs", "y", "view", "menu", "dpad_up"},
      {"dpad or ls", "b or rs_up", "a or rs_down", "rb", "lb", "x", "rs", "y", "view", "menu", "dpad_up"}};
  const std::vector<std::string> ps[3] = {{"dpad or ls",
                                           "r2 or rs_up",
                                           "l2 or rs_down",
                                           "square",
                                           "cross",
                                           "l3",
                                           "rs",
                                           "triangle",
                                           "share",
                                           "options",
                                           "dpad_up"},
                                          {"dpad or ls",
                                           "cross or rs_up",
                                           "circle or rs_down",
                                           "square or r2",
                                           "l2",
                                           "l1",
                                           "rs",
                                           "triangle",
                                           "share",
                                           "options",
                                           "dpad_up"},
                                          {"dpad or ls",
                                           "circle or rs_up",
                                           "cross or rs_down",
                                           "r1",
                                           "l1",
                                           "square",
                                           "rs",
                                           "triangle",
                                           "share",
                                           "options",
                                           "dpad_up"}};
  // Face buttons go by their place on the pad, so where the Xbox rows say a, b, x and y these say
  // b, a, y and x.
  const std::vector<std::string> sw[3] = {
      {"dpad or ls", "zr or rs_up", "zl or rs_down", "y", "b", "l3", "rs", "x", "minus", "plus", "dpad_up"},
      {"dpad or ls", "b or rs_up", "a or rs_down", "y or zr", "zl", "l", "rs", "x", "minus", "plus", "dpad_up"},
      {"dpad or ls", "a or rs_up", "b or rs_down", "r", "l", "y", "rs", "x", "minus", "plus", "dpad_up"}};
  // One table is enough: neither the pad style nor stick_look changes the keyboard's rows.
  const std::vector<std::string> keyboard = {"key_a key_d",
                                             "key_w",
                                             "key_s",
                                             "key_space",
                                             "key_q",
                                             "key_e",
                                             "key_mouse",
                                             "key_v",
                                             "key_r",
                                             "key_esc",
                                             "key_f12"};
  struct Pad {
    LegendStyle style;
    const char* prefix;
    const std::vector<std::string>* rows;
    bool switchALoaded;
  };
  const Pad pads[] = {{LegendStyle::kXbox, "xb", xbox, true},
                      {LegendStyle::kPlayStation, "ps", ps, true},
                      {LegendStyle::kNintendo, "sw", sw, true},
                      {LegendStyle::kNintendo, "xb", xbox, false}};  // without sw_a: the Xbox pictures
  float rowY[kLegendRows];
  for (uint32_t row = 0; row < kLegendRows; row++) rowY[row] = 40.0f + 30.0f * row;
  const uint32_t switchA = (uint32_t)ControlsPictureIndex("sw_a");
  // Kept aside because the last pad runs without this picture while the others need it.
  HostPicture switchAPicture = gControlsPagePictures[switchA].plain;

  for (const Pad& pad : pads) {
    for (uint32_t layout = 0; layout < 4; layout++) {
      for (int stickLook = 0; stickLook < 2; stickLook++) {
        SCOPED_TRACE(testing::Message() << pad.prefix << " layout " << layout << " stick_look " << stickLook
                                        << (pad.switchALoaded ? "" : " without sw_a"));
        gHostSettings.stickLook = stickLook;
        // Only sw_a is taken away and the other sw pictures stay loaded, so this one picture
        // decides for the whole legend.
        gControlsPagePictures[switchA].plain = pad.switchALoaded ? switchAPicture : HostPicture{};
        std::vector<std::string> expected(kLegendRows);
        for (uint32_t row = 0; row < kLegendRows; row++) {
          // Layout 3 is the keyboard; 0 to 2 index the pad's tables.
          if (layout == 3) {
            expected[row] = keyboard[row];
            continue;
          }
          std::string tokens = pad.rows[layout][row];
          size_t cut = tokens.find(" or rs_");
          // With stick_look on, the right stick's up and down are no longer offered: "rt or rs_up"
          // becomes "rt". Other choices, such as "dpad or ls" and "x or rt", do not match and stay
          // whole.
          if (stickLook && cut != std::string::npos) tokens = tokens.substr(0, cut);
          // With stick_look off, the row for the right stick itself is empty and must draw
          // nothing.
          if (!stickLook && row == 6) tokens = "";
          expected[row] = Names(pad.prefix, tokens);
        }
        ResetRecordingForTest();
        // Drawing uses up overlay slots. Without this, the 32 runs of pads, layouts and stick
        // settings would add up in one counter.
        gOverlay.slotCounter = kOverlayFirstPageSlot;
        DrawControlsLegend(target, layout, 60, pad.style, rowY);
        std::vector<Rect> quads = Quads();
        size_t q = 0;
        for (uint32_t row = 0; row < kLegendRows; row++) {
          float x = 60;
          std::string name;
          for (char c : expected[row] + " ") {
            if (c != ' ') {
              name += c;
              continue;
            }
            // An empty row still brings the closing blank here, with no name to look up.
            if (name.empty()) continue;
            int32_t index = ControlsPictureIndex(name.c_str());
            ASSERT_GE(index, 0) << name;
            ASSERT_LT(q, quads.size()) << "row " << row << " " << name;
            SCOPED_TRACE("row " + std::to_string(row) + " " + name);
            ExpectRect(quads[q++], 0x60000000u + (uint32_t)index, x, rowY[row] - 4, 6 + index % 5, 8);
            // Each picture is followed by a gap of 5, the same step as in DrawPictureRow.
            x += 6 + index % 5 + 5;
            name.clear();
          }
        }
        // Catches surplus pictures, including any in a row that should be empty.
        EXPECT_EQ(q, quads.size());
      }
    }
  }
  // A layout past the keyboard draws nothing.
  ResetRecordingForTest();
  DrawControlsLegend(target, 4, 60, LegendStyle::kXbox, rowY);
  EXPECT_TRUE(Quads().empty());
}

namespace {

// A stored picture (bottom row first) read top-down.
std::vector<uint32_t> TopDown(const HostPicture& picture) {
  std::vector<uint32_t> texels;
  for (uint32_t y = 0; y < picture.height; y++) {
    for (uint32_t x = 0; x < picture.width; x++)
      texels.push_back(picture.pixels[(picture.height - 1 - y) * picture.width + x]);
  }
  return texels;
}

}  // namespace

TEST_F(PageDrawingTest, TheArrowsAreImageMagicksQuarterTurnsOfArrowRight) {
  // 0 reports that there was no arrow_right to turn.
  EXPECT_EQ(MakeScrollArrows(), 0);
  // Without arrow_right the list shows no arrows and a single arrow is a "^" or a "v".
  DrawListScrollArrows(target, 3, 20, 100);
  DrawScrollArrow(target, kScrollUp, 50, 60);
  DrawScrollArrow(target, kScrollDown, 50, 90);
  std::vector<Rect> quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  ExpectLine(quads[0], "^", 0, 50, 60, 1.0f);
  ExpectLine(quads[1], "v", 0, 50, 90, 1.0f);

  HostPicturePair& right = gControlsPagePictures[ControlsPictureIndex("arrow_right")];
  right.plain = Picture(kArrowWidth, kArrowHeight);
  right.hi = Picture(kArrowWidth, kArrowHeight);
  for (uint32_t y = 0; y < kArrowHeight; y++) {
    for (uint32_t x = 0; x < kArrowWidth; x++) {
      // Pictures are stored bottom row first while the fixture's table runs top-down, so the rows
      // are written in reverse.
      right.plain.pixels[(kArrowHeight - 1 - y) * kArrowWidth + x] = kArrowTopDown[y * kArrowWidth + x];
      // Inverting the colours and keeping the alpha makes hi differ from plain, so arrows turned
      // from the wrong one of the two would show.
      right.hi.pixels[(kArrowHeight - 1 - y) * kArrowWidth + x] = kArrowTopDown[y * kArrowWidth + x] ^ 0x00FFFFFF;
    }
  }
  EXPECT_EQ(MakeScrollArrows(), 1);
  std::vector<uint32_t> anticlockwise(std::begin(kArrowTurnedAnticlockwise), std::end(kArrowTurnedAnticlockwise));
  std::vector<uint32_t> clockwise(std::begin(kArrowTurnedClockwise), std::end(kArrowTurnedClockwise));
  for (const HostPicturePair* arrow : {&gScrollArrows.up, &gScrollArrows.down}) {
    // A quarter turn swaps the sides.
    EXPECT_EQ(arrow->plain.width, kArrowHeight);
    EXPECT_EQ(arrow->plain.height, kArrowWidth);
  }
  EXPECT_EQ(TopDown(gScrollArrows.up.plain), anticlockwise);
  EXPECT_EQ(TopDown(gScrollArrows.down.plain), clockwise);
  std::vector<uint32_t> hiUp = TopDown(gScrollArrows.up.hi);
  // Undoes the inversion, so the same reference serves for both pictures.
  for (uint32_t& texel : hiUp) texel ^= 0x00FFFFFF;
  EXPECT_EQ(hiUp, anticlockwise);
  std::vector<uint32_t> hiDown = TopDown(gScrollArrows.down.hi);
  for (uint32_t& texel : hiDown) texel ^= 0x00FFFFFF;
  EXPECT_EQ(hiDown, clockwise);
  // Made once: a later call keeps the same pictures.
  uint32_t* made = gScrollArrows.up.plain.pixels;
  EXPECT_EQ(MakeScrollArrows(), 1);
  // The same pointer shows that the second call neither allocated again nor dropped the first
  // pixels.
  EXPECT_EQ(gScrollArrows.up.plain.pixels, made);
}

TEST_F(PageDrawingTest, ListArrowsShowAtTheEndsThatHaveMoreRows) {
  HostPicturePair& right = gControlsPagePictures[ControlsPictureIndex("arrow_right")];
  // MakeScrollArrows is not called in this test, so the drawing calls have to build the arrows
  // themselves when they first need them.
  right.plain = Picture(10, 4);  // the turned arrows are 4 x 10
  struct Case {
    uint32_t first, count;
    bool up, down;
  };
  // Nine rows show at a time. There is more above when first is over 0, and more below when first
  // + 9 is less than count: 10 + 9 < 20 shows the lower arrow, 11 + 9 does not.
  const Case cases[] = {{0, 20, false, true},
                        {5, 20, true, true},
                        {11, 20, true, false},
                        {10, 20, true, true},
                        {0, 10, false, true},
                        {0, 9, false, false},
                        {1, 10, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " of " << c.count);
    ResetRecordingForTest();
    DrawListScrollArrows(target, c.first, c.count, 100);
    std::vector<Rect> quads = Quads();
    ASSERT_EQ(quads.size(), (size_t)c.up + c.down);
    size_t q = 0;
    // Both arrows are centred on x 483, the upper at y 100 and the lower at y 292.
    if (c.up) ExpectRect(quads[q++], 0x61000000, 483 - 2, 100 - 5, 4, 10);
    if (c.down) ExpectRect(quads[q++], 0x61000001, 483 - 2, 292 - 5, 4, 10);
  }
  ResetRecordingForTest();
  DrawScrollArrow(target, kScrollDown, 200, 300);
  std::vector<Rect> quads = Quads();
  ASSERT_EQ(quads.size(), 1u);
  // A single arrow is drawn at 0.8 of its size, 3.2 x 8 from 4 x 10, and has a tag of its own,
  // apart from the list's.
  ExpectRect(quads[0], 0x61000011, 200 - 1.6f, 300 - 4, 3.2f, 8);
}

namespace {}  // namespace

TEST_F(PageDrawingTest, ThePromptBarLaysOutItsItemsAndTheirMenuItems) {
  // Buttons of every style: A 20 x 18, B 22 x 18, X 24 x 18; style s adds s to the width.
  for (uint32_t style = 0; style < 4; style++) {
    for (uint32_t button = 0; button < 3; button++) {
      gPromptPictureSet[PromptPictureIndex(style, button, kPromptNormal, 0)] = Picture(20 + 2 * button + style, 18);
    }
  }
  HostPicture keyDelete = Picture(30, 14);
  gNamedPictures.deleteKey[0].plain = keyDelete;
  HostPicture accept = Picture(40, 12);
  gNamedPictures.difficulty[10] = accept;  // the A label
  // The 3 names no button of the bar and must be passed over, leaving no gap and no menu item.
  const uint32_t all[] = {kPromptBarA, kPromptBarB, kPromptBarX, 3};

  struct Item {
    uint32_t button;
    float buttonWidth, buttonHeight;
    float labelWidth;
    uint32_t labelTag;  // 0: the word "Delete"
    float labelHeight;
  };
  // Works out the whole bar from the expected items and compares it with the recorded quads and
  // the hit regions. Both must hold just this one bar, so they are cleared before each further
  // call.
  auto check = [&](uint32_t style, float reference, const std::vector<Item>& items) {
    // "Delete" is scaled to the reference height: 16 over a line height of 2 gives 8, and the
    // height 10 of text_back gives 5.
    float deleteScale = reference / (float)kLineHeight;
    float total = 0;
    for (const Item& item : items) total += item.buttonWidth + 4 + item.labelWidth;
    // The gap of 22 stands only between items. The first bar is 64 + 22 + 124 = 210 wide and so
    // starts at x 215.
    total += 22.0f * (items.size() - 1);
    std::vector<Rect> quads = Quads();
    ASSERT_EQ(quads.size(), items.size() * 2);
    ASSERT_EQ(gMenuHitRegions.count, items.size());
    float left = 320 - total / 2;
    for (size_t i = 0; i < items.size(); i++) {
      const Item& item = items[i];
      SCOPED_TRACE(testing::Message() << "item " << i);
      float width = item.buttonWidth + 4 + item.labelWidth;
      const MenuHitRegion& region = gMenuHitRegions.entries[i];
      EXPECT_EQ(region.id, item.button);
      EXPECT_EQ(region.frame, 500u);
      // A region reaches 2 past its item on both sides, and 15 above and below the bar's y
      // whatever the height of the pictures.
      EXPECT_FLOAT_EQ(region.x0, left - 2);
      EXPECT_FLOAT_EQ(region.x1, left + width + 2);
      EXPECT_FLOAT_EQ(region.y0, 440 - 15);
      EXPECT_FLOAT_EQ(region.y1, 440 + 15);
      // The tag carries both the style and the button. Buttons are centred one unit higher than
      // their labels, at 439 against 440.
      ExpectRect(quads[2 * i],
                 0x62200000 + style + 0x100000 * item.button,
                 left,
                 439 - item.buttonHeight / 2,
                 item.buttonWidth,
                 item.buttonHeight);
      if (item.labelTag != 0) {
        ExpectRect(quads[2 * i + 1],
                   item.labelTag,
                   left + item.buttonWidth + 4,
                   440 - item.labelHeight / 2,
                   item.labelWidth,
                   item.labelHeight);
      } else {
        ExpectLine(quads[2 * i + 1], "Delete", 0, left + item.buttonWidth + 4 + item.labelWidth / 2, 440, deleteScale);
      }
      left += width + 22;
    }
  };
  // Six characters of 8 font units make 12 page units, so the word is 96 wide at scale 8 and 60 at
  // scale 5.
  const float deleteWidth = LineWidth("Delete");

  {
    SCOPED_TRACE("Xbox without text_back: B is left out, Delete is 16 high");
    DrawPromptBar(target, all, 320, 440, 4);
    check(0, 16, {{0, 20, 18, 40, 0x62300020, 12}, {2, 24, 18, deleteWidth * 8, 0, 0}});
  }
  HostPicture back = Picture(36, 10);
  gNamedPictures.textBack.plain = back;
  {
    SCOPED_TRACE("keyboard: X shows key_del");
    ResetRecordingForTest();
    // Resetting the recording does not empty the hit regions, and the bar appends to them.
    gMenuHitRegions.count = 0;
    gHostSettings.buttonPrompts = kPromptsKeyboard;
    const uint32_t bx[] = {kPromptBarB, kPromptBarX};
    DrawPromptBar(target, bx, 320, 440, 2);
    // The key's picture replaces only X's button, under the same tag. B keeps its button in the
    // keyboard style, 22 + 2 = 24 wide.
    check(2, 10, {{1, 24, 18, 36, 0x62300010, 10}, {2, 30, 14, deleteWidth * 5, 0, 0}});
  }
  {
    SCOPED_TRACE("the game's own prompts in force: the Xbox pictures");
    ResetRecordingForTest();
    gMenuHitRegions.count = 0;
    gHostSettings.buttonPrompts = kPromptsOriginal;
    const uint32_t ab[] = {kPromptBarA, kPromptBarB};
    DrawPromptBar(target, ab, 320, 440, 2);
    check(0, 10, {{0, 20, 18, 40, 0x62300020, 12}, {1, 22, 18, 36, 0x62300010, 10}});
  }
  {
    SCOPED_TRACE("without the host font X is left out");
    ResetRecordingForTest();
    gMenuHitRegions.count = 0;
    gHostSettings.buttonPrompts = kPromptsXbox;
    // X's label is a word and not a picture, so it cannot be shown without the font.
    gHostPageState.hostFontReady.store(0);
    const uint32_t x[] = {kPromptBarX, kPromptBarB};
    DrawPromptBar(target, x, 320, 440, 2);
    gHostPageState.hostFontReady.store(1);
    check(0, 10, {{1, 22, 18, 36, 0x62300010, 10}});
  }
  // The items answer the pointer through their menu items, 2 past the item and 15 above and below.
  ResetRecordingForTest();
  gMenuHitRegions.count = 0;
  const uint32_t ab[] = {kPromptBarA, kPromptBarB};
  DrawPromptBar(target, ab, 320, 440, 2);
  // 148 in all, so the bar starts at 246. A's region runs from 244 to 312 and B's from 330 to 396.
  float total = 20 + 4 + 40 + 22 + 22 + 4 + 36;
  float left = 320 - total / 2;
  // The region's edges belong to it, and a hundredth of a unit further is outside. The answer is
  // the button's id, or -1.
  EXPECT_EQ(MenuItemAtPoint(left - 2, 425, 500), 0);
  EXPECT_EQ(MenuItemAtPoint(left - 2.01f, 440, 500), -1);
  EXPECT_EQ(MenuItemAtPoint(left + 64 + 2, 455, 500), 0);
  EXPECT_EQ(MenuItemAtPoint(left + 86 - 2, 440, 506), 1);
  EXPECT_EQ(MenuItemAtPoint(left + 86 + 62 + 2, 455.01f, 500), -1);
  // This point lies inside B, but the bar was drawn in frame 500 and a region answers for six
  // frames only: 506 still hits and 507 does not.
  EXPECT_EQ(MenuItemAtPoint(left + 100, 440, 507), -1);
}

TEST_F(PageDrawingTest, ThePromptBarStopsOnceNinetyThreeSlotsAreUsed) {
  gPromptPictureSet[PromptPictureIndex(0, 1, kPromptNormal, 0)] = Picture(20, 18);
  gNamedPictures.textBack.plain = Picture(36, 10);
  const uint32_t bb[] = {kPromptBarB, kPromptBarB};
  // The limit is checked before an item and not within it. From 92 the first B still gets both its
  // button and its label, and the slots those take keep the second B out.
  gOverlay.slotCounter = 92;
  DrawPromptBar(target, bb, 320, 440, 2);
  EXPECT_EQ(Quads().size(), 2u);
  EXPECT_EQ(gMenuHitRegions.count, 1u);
  ResetRecordingForTest();
  gOverlay.slotCounter = 94;
  DrawPromptBar(target, bb, 320, 440, 2);
  EXPECT_TRUE(Quads().empty());
  // The region of the first call is still there, as nothing cleared it, and the second call must
  // add none.
  EXPECT_EQ(gMenuHitRegions.count, 1u);
}
