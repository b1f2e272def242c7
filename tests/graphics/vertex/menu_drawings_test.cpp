// The game's menu drawings as the vertex processing recognises them: the markers and hidden prompt
// pictures by texture size, the rows and panels by colour, centre and width, the prompt variant by
// its box, only for the game's 2D drawings outside a race, in the 640 x 480 page space whatever the
// target's size; the rows as the page input counts them; a menu line moved by its scale.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "graphics/direct3d/frame_pacing.h"
#include "graphics/draw_recording.h"
#include "graphics/vertex/menu_drawings.h"
#include "graphics/vertex/vertex_jobs.h"
#include "graphics/vertex/widescreen_rules.h"
#include "menus/mouse/menu_hit_regions.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "test_platform.h"

namespace {

struct Colour {
  float r, g, b;
};
const Colour kWhite = {1, 1, 1};
const Colour kHighlight = {1, 0.8f, 0.1f};
const Colour kGrey = {0.5f, 0.5f, 0.5f};

// A drawing of the game, in page space: centre, width and height, texture and colour.
struct Drawing {
  float cx, cy, width, height;
  // A textureWidth of 0 stands for an untextured drawing: Draw then leaves the texture handle and
  // the prompt candidate flag at 0.
  uint32_t textureWidth, textureHeight;
  Colour colour;
};

class MenuDrawingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
    record = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
    // Draw writes four corners here, and both the box computation and the recogniser read them
    // from this buffer.
    context->output = (ScreenVertex*)PageAlloc(8 * sizeof(ScreenVertex));
    context->outputCapacity = 8;
    context->record = record;
    Forget();
  }
  void TearDown() override {
    Forget();
    PageFree(context->output, 8 * sizeof(ScreenVertex));
    PageFree(context, sizeof(VertexWorkerContext));
    PageFree(record, sizeof(DrawRecord));
  }
  // The recogniser leaves its findings in process-wide globals, so a result would leak into the
  // next case or test unless they are zeroed. A frame stamp of 0 is what the tests read as "not
  // seen", which is why Draw stamps a non-zero frame.
  static void Forget() {
    MemFill(&gMenuDrawingFrames, 0, sizeof(gMenuDrawingFrames));
    MemFill(gRowBuckets, 0, sizeof(gRowBuckets));
    MemFill(&gMenuHitRegions, 0, sizeof(gMenuHitRegions));
    gFrameNumber.store(0);
  }
  // A front-end draw of the game as the recorder leaves it, on a target of the given size.
  void Draw(const Drawing& d, uint32_t targetWidth = 640, uint32_t targetHeight = 480, uint32_t frame = 500) {
    // The whole record is wiped, so a test has to set racing, newPauseMenu, the menu scale and
    // similar fields after Draw and before Recognise.
    MemFill(record, 0, sizeof(DrawRecord));
    DrawState& s = record->state;
    s.targetWidth = targetWidth, s.targetHeight = targetHeight;
    s.viewport[2] = (float)targetWidth, s.viewport[3] = (float)targetHeight, s.viewportMaxZ = 1;
    s.stages[0].texture = d.textureWidth != 0 ? 1 : 0;
    s.stages[0].width = d.textureWidth, s.stages[0].height = d.textureHeight;
    record->frontEnd = 1, record->promptCandidate = s.stages[0].texture != 0;
    // The same facts as bit flags. The gate cases below change the separate fields alone and leave
    // this byte as set here.
    record->classification = (uint8_t)(kDrawClassFrontEnd | (record->promptCandidate ? kDrawClassPromptCandidate : 0));
    record->frameNumber = frame;
    record->vertexCount = 4;
    float sx = (float)targetWidth / 640.0f, sy = (float)targetHeight / 480.0f;
    float left = (d.cx - d.width / 2) * sx, right = (d.cx + d.width / 2) * sx;
    float top = (d.cy - d.height / 2) * sy, bottom = (d.cy + d.height / 2) * sy;
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (uint32_t i = 0; i < 4; i++) {
      float* v = context->output[i].values;
      MemFill(v, 0, sizeof(ScreenVertex));
      v[0] = 2.0f * corners[i][0] / (float)targetWidth - 1.0f;
      // Clip space has y pointing up: page y 0 becomes 1 and page y 480 becomes -1.
      v[1] = 1.0f - 2.0f * corners[i][1] / (float)targetHeight;
      // With w at 1 the projection leaves x and y as they are.
      v[3] = 1.0f;
      v[4] = d.colour.r, v[5] = d.colour.g, v[6] = d.colour.b, v[7] = 1.0f;
    }
  }
  // The box is measured from the output vertices, so Draw must have run first. A menu line's
  // vertices are rewritten in place, and its box has to be measured again afterwards.
  MenuDrawingResult Recognise() {
    ScreenBox box = ScreenBoxOfVertices(record->state, context->output, record->vertexCount);
    return RecogniseMenuDrawings(context, record, box);
  }
  VertexWorkerContext* context = nullptr;
  DrawRecord* record = nullptr;
};

}  // namespace

TEST_F(MenuDrawingsTest, TheMarkersAndHiddenPromptPicturesByTextureSize) {
  struct Case {
    uint32_t width, height;
    // The frame stamps expected afterwards: 500 is Draw's default frame, 0 means the picture was
    // not recognised.
    uint32_t marker, second, hidden;
    MenuDrawingResult result;
  };
  // Width and height count as a pair: 43x49 mixes the two hidden sizes and is kept.
  const Case cases[] = {
      {122, 17, 500, 0, 0, kMenuDrawingKept},
      {123, 17, 0, 500, 0, kMenuDrawingKept},
      {121, 17, 0, 0, 0, kMenuDrawingKept},
      {122, 18, 0, 0, 0, kMenuDrawingKept},
      {43, 37, 0, 0, 500, kMenuDrawingDropped},
      {55, 49, 0, 0, 500, kMenuDrawingDropped},
      {43, 49, 0, 0, 0, kMenuDrawingKept},
      {55, 37, 0, 0, 0, kMenuDrawingKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Forget();
    // Grey at page y 400 matches none of the row and panel colours, so the texture size alone
    // decides.
    Draw({100, 400, 60, 20, c.width, c.height, kGrey});
    EXPECT_EQ(Recognise(), c.result);
    EXPECT_EQ(gMenuDrawingFrames.menuMarkerFrame.load(), c.marker);
    EXPECT_EQ(gMenuDrawingFrames.secondMenuMarkerFrame.load(), c.second);
    EXPECT_EQ(gMenuDrawingFrames.hiddenPromptFrame.load(), c.hidden);
  }
  // Only the game's 2D drawings outside a race, and hidden pictures only where prompts are.
  struct Gate {
    const char* what;
    uint32_t widescreen, racing, promptCandidate;
  };
  // Each gate spoils one condition and leaves the other two good. The picture is the 43x37 one
  // that the table above expects to be dropped, so being kept here can only come from the gate.
  const Gate gates[] = {{"a 3D draw", 1, 0, 1}, {"racing", 0, 1, 1}, {"not a prompt candidate", 0, 0, 0}};
  for (const Gate& g : gates) {
    SCOPED_TRACE(g.what);
    Forget();
    Draw({100, 400, 60, 20, 43, 37, kGrey});
    record->widescreen = g.widescreen, record->racing = g.racing, record->promptCandidate = g.promptCandidate;
    EXPECT_EQ(Recognise(), kMenuDrawingKept);
    EXPECT_EQ(gMenuDrawingFrames.hiddenPromptFrame.load(), 0u);
  }
}

TEST_F(MenuDrawingsTest, TheRowTestsAtTheirColourAndPlaceBoundaries) {
  struct Case {
    const char* what;
    Drawing d;
    // Expected in the record itself, as a flag on this one drawing; the two panel columns are
    // frame stamps in the globals.
    uint32_t hidden;
    int bucketKind;  // -1: no bucket written
    uint32_t widePanel, narrowPanel;
  };
  // Most cases move one value of a matching drawing onto or just past a limit. The hidden, row and
  // panel tests are independent: a white drawing 180 wide at (330, 240) passes as hidden, as a row
  // and as the narrow panel, while at width 200 it is no longer a row and becomes the wide panel.
  const Case cases[] = {
      {"a white row in the middle", {330, 250, 100, 16, 0, 0, kWhite}, 1, 0, 0, 0},
      {"the highlight", {330, 250, 100, 16, 0, 0, kHighlight}, 1, 1, 0, 0},
      {"red at 0.9 is not the highlight", {330, 250, 100, 16, 0, 0, {0.9f, 0.8f, 0.1f}}, 0, -1, 0, 0},
      {"green at 0.7 is not", {330, 250, 100, 16, 0, 0, {1, 0.7f, 0.1f}}, 0, -1, 0, 0},
      {"green at 0.95 is not", {330, 250, 100, 16, 0, 0, {1, 0.95f, 0.1f}}, 0, -1, 0, 0},
      {"blue at 0.2 is not", {330, 250, 100, 16, 0, 0, {1, 0.8f, 0.2f}}, 0, -1, 0, 0},
      {"white needs all above 0.95", {330, 250, 100, 16, 0, 0, {0.96f, 0.96f, 0.95f}}, 0, -1, 0, 0},
      {"grey", {330, 250, 100, 16, 0, 0, kGrey}, 0, -1, 0, 0},
      {"width 300 is not hidden", {330, 300, 300, 16, 0, 0, kWhite}, 0, -1, 0, 0},
      {"width 299 is", {330, 300, 299, 16, 0, 0, kWhite}, 1, -1, 0, 0},
      {"cx 150 is not hidden", {150, 300, 100, 16, 0, 0, kWhite}, 0, -1, 0, 0},
      {"cx 499 is", {499, 300, 100, 16, 0, 0, kWhite}, 1, -1, 0, 0},
      {"cy 160 is not hidden, but a row", {330, 160, 100, 16, 0, 0, kWhite}, 0, 0, 0, 0},
      {"cy 152 is a row", {330, 152, 100, 16, 0, 0, kHighlight}, 0, 1, 0, 0},
      {"cy 150 is no row", {330, 150, 100, 16, 0, 0, kHighlight}, 0, -1, 0, 0},
      {"cy 344 is a row", {330, 344, 100, 16, 0, 0, kWhite}, 0, 0, 0, 0},
      {"cy 345 is no row", {330, 345, 100, 16, 0, 0, kWhite}, 0, -1, 0, 0},
      {"width 200 is no row", {330, 200, 200, 16, 0, 0, kWhite}, 1, -1, 0, 0},
      {"cx 250 is no row", {250, 200, 100, 16, 0, 0, kWhite}, 1, -1, 0, 0},
      {"cx 409 is a row", {409, 200, 100, 16, 0, 0, kWhite}, 1, 0, 0, 0},
      {"a wide panel", {330, 240, 200, 16, 0, 0, kWhite}, 1, -1, 500, 0},
      {"width 270 is no panel", {330, 240, 270, 16, 0, 0, kWhite}, 1, -1, 0, 0},
      {"width 180 is the narrow panel", {330, 240, 180, 16, 0, 0, kWhite}, 1, 0, 0, 500},
      {"width 121 is narrow", {330, 240, 121, 16, 0, 0, kWhite}, 1, 0, 0, 500},
      {"width 120 is neither", {330, 240, 120, 16, 0, 0, kWhite}, 1, 0, 0, 0},
      {"cy 226 is no panel", {330, 226, 200, 16, 0, 0, kWhite}, 1, -1, 0, 0},
      {"cy 255 is", {330, 255, 200, 16, 0, 0, kWhite}, 1, -1, 500, 0},
      {"cx 410 is no panel", {410, 240, 200, 16, 0, 0, kWhite}, 1, -1, 0, 0},
      {"a highlighted panel is no panel", {330, 240, 200, 16, 0, 0, kHighlight}, 1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Forget();
    Draw(c.d);
    EXPECT_EQ(Recognise(), kMenuDrawingKept);
    EXPECT_EQ(record->hiddenUnderVariant, c.hidden);
    // The cast applies to the centre before the division, so rows are filed by steps of 8 page
    // units: 250 gives 31 before the modulo. A change of the step in the recogniser has to be
    // repeated here.
    const RowBucket& bucket = gRowBuckets[(uint32_t)c.d.cy / 8 % kRowBucketCount];
    if (c.bucketKind < 0) {
      EXPECT_EQ(bucket.frame, 0u);
    } else {
      EXPECT_EQ(bucket.frame, 500u);
      EXPECT_EQ(bucket.kind, (uint32_t)c.bucketKind);
      // The centre went through clip space and back in single precision, hence a tolerance.
      EXPECT_NEAR(bucket.y, c.d.cy, 1e-3);
    }
    // Looking at one bucket would miss a row filed in another; this flag is expected to be set
    // exactly when a row is recognised.
    EXPECT_EQ(gMenuDrawingFrames.menuDrawSeen.load(), c.bucketKind >= 0 ? 1u : 0u);
    EXPECT_EQ(gMenuDrawingFrames.widePanelFrame.load(), c.widePanel);
    EXPECT_EQ(gMenuDrawingFrames.narrowPanelFrame.load(), c.narrowPanel);
  }
}

TEST_F(MenuDrawingsTest, RowsAreCountedAboveTheNewestHighlight) {
  const float whites[] = {180, 200, 220, 280, 300};
  for (float y : whites) {
    // There is no Forget between the draws, so the rows pile up in the buckets as they would
    // within a frame. On the doubled target the row at 180 lies at pixel 360; taken as a page
    // coordinate that would be past the limit of 345 and would not count.
    Draw({330, y, 100, 16, 0, 0, kWhite}, 1280, 960, 700);
    Recognise();
  }
  Draw({330, 250, 100, 16, 0, 0, kHighlight}, 1280, 960, 700);
  Recognise();
  // Two frames after the rows were drawn they still count; five frames after, the answer is -1,
  // which is distinct from 0 rows above the highlight.
  gFrameNumber.store(702);
  EXPECT_EQ(CountRowsAboveNewest(), 3) << "the rows at 180, 200 and 220, in page space on a doubled target";
  gFrameNumber.store(705);
  EXPECT_EQ(CountRowsAboveNewest(), -1) << "the highlight is too old";
}

TEST_F(MenuDrawingsTest, ThePromptVariantByTextureAndBox) {
  struct Case {
    const char* what;
    Drawing d;
    uint32_t newPauseMenu;
    uint8_t variant;
  };
  // The edges follow from centre and size. A drawing 100 wide centred at 140 ends at 190 and
  // fails, at 140.5 it ends at 190.5 and passes. A height of 20 centred at 130 starts at 120, and
  // centred at 155 it ends at 165; both fail, so the limits are exclusive.
  const Case cases[] = {
      {"the 49-wide prompt", {330, 142, 100, 20, 49, 18, kGrey}, 0, 1},
      {"the 83-wide prompt", {330, 142, 100, 20, 83, 16, kGrey}, 0, 2},
      {"another texture", {330, 142, 100, 20, 49, 16, kGrey}, 0, 0},
      {"right edge at 190", {140, 142, 100, 20, 49, 18, kGrey}, 0, 0},
      {"right edge just past 190", {140.5f, 142, 100, 20, 49, 18, kGrey}, 0, 1},
      {"left edge at 470", {520, 142, 100, 20, 49, 18, kGrey}, 0, 0},
      {"top at 120", {330, 130, 100, 20, 49, 18, kGrey}, 0, 0},
      {"bottom at 165", {330, 155, 100, 20, 49, 18, kGrey}, 0, 0},
      {"the new pause menu's band", {330, 102, 100, 20, 83, 16, kGrey}, 1, 2},
      {"the old band under the new pause menu", {330, 142, 100, 20, 83, 16, kGrey}, 1, 0},
      {"the new band without it", {330, 102, 100, 20, 83, 16, kGrey}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Forget();
    Draw(c.d);
    record->newPauseMenu = c.newPauseMenu;
    EXPECT_EQ(Recognise(), kMenuDrawingKept);
    EXPECT_EQ(record->layoutVariant, c.variant);
  }
  // This is the first case of the table, which gives variant 1, with only the candidate flag taken
  // away. Draw has already cleared the variant left by the last case.
  Draw({330, 142, 100, 20, 49, 18, kGrey});
  record->promptCandidate = 0;
  Recognise();
  EXPECT_EQ(record->layoutVariant, 0) << "only for a prompt candidate";
}

TEST_F(MenuDrawingsTest, AMenuLineIsScaledAboutItsCentreMovedAndListedForTheMouse) {
  Draw({300, 200, 100, 20, 0, 0, kGrey}, 1280, 960, 900);
  record->hasMenuScale = 1;
  record->menuScale[0] = 1.1f, record->menuScale[1] = 1.1f;
  // The offset is in page units, so 20 becomes 40 pixels on this target.
  record->menuOffset[0] = 20, record->menuOffset[1] = -10;
  record->menuLineId = 6;
  EXPECT_EQ(Recognise(), kMenuDrawingMoved);
  ScreenBox box = ScreenBoxOfVertices(record->state, context->output, 4);
  // Page space: 110 x 22 about (300, 200), then 20 right and 10 up: 265..375 by 179..201, twice that
  // on the 1280 x 960 target.
  EXPECT_NEAR(box.left, 530, 1e-2);
  EXPECT_NEAR(box.right, 750, 1e-2);
  EXPECT_NEAR(box.top, 358, 1e-2);
  EXPECT_NEAR(box.bottom, 402, 1e-2);
  // An assertion, because the entry is read right after it.
  ASSERT_EQ(gMenuHitRegions.count, 1u);
  const MenuHitRegion& entry = gMenuHitRegions.entries[0];
  // The mouse region stays in page space, at half the pixel values above.
  EXPECT_NEAR(entry.x0, 265, 1e-3);
  EXPECT_NEAR(entry.x1, 375, 1e-3);
  EXPECT_NEAR(entry.y0, 179, 1e-3);
  EXPECT_NEAR(entry.y1, 201, 1e-3);
  EXPECT_EQ(entry.frame, 900u);
  EXPECT_EQ(entry.id, 6);
  // The point x 370 lies only in the moved box, since the unscaled line ended at 350. The region
  // is three frames old here and still answers.
  EXPECT_EQ(MenuItemAtPoint(370, 200, 903), 6);
}
