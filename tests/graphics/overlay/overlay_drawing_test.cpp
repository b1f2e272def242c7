// The overlay quads read back from the command list: the draw state of each quad, its vertices and
// texel coordinates at two target sizes, the helpers that take slots from the counter, the glow swap
// of button prompts, the pending picture and the widescreen factor.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "graphics/d3d9/gpu_device.h"
#include "graphics/device_state.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/overlay/overlay_drawing.h"
#include "graphics/overlay/text_lines.h"
#include "graphics_fixture.h"
#include "menus/pages/host_page_state.h"
#include "render_thread_stand_in.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "test_platform.h"

namespace {

// Copies the bytes instead of casting the pointer, which the aliasing rules forbid. 1.0f gives
// 0x3F800000.
uint32_t FloatBits(float value) {
  uint32_t word;
  memcpy(&word, &value, 4);
  return word;
}

// The pointers lead into the frame's command memory and are not copies, so a test must finish with
// a quad before it resets the recording.
struct Quad {
  const CmdDrawStatePayload* state;
  const CmdTrianglePayload* triangles[2];
};

// The frame's commands as quads: a draw state and two triangles each, nothing else in between.
std::vector<Quad> RecordedQuads() {
  const RecordedFrame* frame = FrameBeingRecorded();
  std::vector<const RenderCommand*> entries;
  for (uint32_t offset = 0; offset < frame->used;) {
    const RenderCommand* entry = (const RenderCommand*)(frame->commands + offset);
    entries.push_back(entry);
    // An entry's size includes its header, so adding it leads to the next entry; the walk ends at
    // the bytes in use.
    offset += entry->size;
  }
  std::vector<Quad> quads;
  EXPECT_EQ(entries.size() % 3, 0u);
  // An incomplete group at the end is left out, so no entry past the list is read; the count check
  // above has already reported it.
  for (size_t i = 0; i + 2 < entries.size(); i += 3) {
    EXPECT_EQ(entries[i]->kind, (uint32_t)kCmdDrawState);
    // The 8 bytes are the command's header, and the payload begins right after it, which is why
    // the casts below use the entry plus one.
    EXPECT_EQ(entries[i]->size, 8u + sizeof(CmdDrawStatePayload));
    EXPECT_EQ(entries[i + 1]->kind, (uint32_t)kCmdTriangle);
    EXPECT_EQ(entries[i + 2]->kind, (uint32_t)kCmdTriangle);
    quads.push_back(
        {(const CmdDrawStatePayload*)(entries[i] + 1),
         {(const CmdTrianglePayload*)(entries[i + 1] + 1), (const CmdTrianglePayload*)(entries[i + 2] + 1)}});
  }
  return quads;
}

struct Corner {
  float x, y, u, v;
};

// The corners as the two triangles give them: top-left, top-right, bottom-right, then top-left,
// bottom-right, bottom-left; every other float as an overlay vertex has it.
void ExpectCorners(const Quad& quad, const Corner (&corners)[4]) {
  // Both triangles start at corner 0 and share the diagonal to corner 2, so a mistake in either
  // one shows even when the other is right.
  const uint8_t order[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (uint32_t t = 0; t < 2; t++) {
    for (uint32_t k = 0; k < 3; k++) {
      const Corner& c = corners[order[t][k]];
      // Sixteen of the 28 floats are listed; C++ sets the other twelve to zero, and they are
      // checked as zeros. The position is in floats 0 to 3 and the texel coordinates in floats 12
      // to 15.
      float expected[28] = {c.x, c.y, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, c.u, c.v, 0, 1};
      const float* values = quad.triangles[t]->vertices[k].values;
      for (uint32_t f = 0; f < 28; f++) {
        EXPECT_FLOAT_EQ(values[f], expected[f]) << "triangle " << t << " vertex " << k << " float " << f;
      }
    }
  }
}

// The texels are left as PageAlloc gives them. The tests that use such a picture compare addresses
// and sizes, and the text test fills in its own atlas.
HostPicture MakePicture(uint32_t width, uint32_t height) {
  return {width, height, (uint32_t*)PageAlloc(width * height * 4)};
}
void FreePicture(HostPicture* picture) {
  PageFree(picture->pixels, picture->width * picture->height * 4);
  *picture = {};
}

class OverlayDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRenderThreadIdle();
    ResetRecordingForTest();
    TakeTestLog();
    gDevice = {};
    // Must follow the clearing of gDevice, since SetTarget stores the back buffer there.
    SetTarget(640, 480);
    gOverlay = {kOverlayFirstPageSlot, 0, 1.0f};
    gHostSettings.hudWide = 1;
    gHostSettings.vr = kVrOff;
    gHostOptions = {};
  }
  void TearDown() override {
    gDevice = {};
    gGpuRendererActive = 0;
    gHostOptions = {};
    gHostSettings.aspect = -1.0f;
    gHostSettings.vr = kVrOff;
    gPendingPicture = {};
    gOverlay = {kOverlayFirstPageSlot, 0, 1.0f};
    // The tables hold copies of pictures whose pixels belong to the deque below. They are wiped
    // without a free, so that the pixels are given back once.
    memset(gPromptPictureSet, 0, sizeof(gPromptPictureSet));
    memset(gControlsPagePictures, 0, sizeof(gControlsPagePictures));
    for (HostPicture& picture : pictures) FreePicture(&picture);
    FreeTestResource(target);
    // Stays null except in the widescreen test, so this is mostly a call with null, as is the
    // first one in SetTarget.
    FreeTestResource(other);
  }
  // Frees the target before it, so a test that changes the size must read the member again and not
  // keep the old pointer.
  void SetTarget(uint32_t width, uint32_t height) {
    FreeTestResource(target);
    target = MakeTestResource(kResourceSurface, width, height, 0x1E);
    gDevice.backBuffer = target;
  }
  // The pointer stays good while more pictures are added, because a deque does not move its
  // elements on push_back. A vector would, and the tests hold several of these pointers at once.
  HostPicture* Picture(uint32_t width, uint32_t height) {
    pictures.push_back(MakePicture(width, height));
    return &pictures.back();
  }
  HostResource* target = nullptr;
  HostResource* other = nullptr;
  std::deque<HostPicture> pictures;
};

}  // namespace

// The state of an overlay quad, built here field by field from the recipe: every byte of the
// recorded one must match it.
static CmdDrawStatePayload ExpectedQuadState(const HostResource* record, const HostPicture& picture,
                                             const HostPicture* hi, uint32_t flags, const HostResource* target,
                                             float widescreen, uint32_t layout) {
  CmdDrawStatePayload expected;
  // The state is compared word by word, padding included, so whatever is not set below must be
  // zero.
  memset(&expected, 0, sizeof(expected));
  TextureStage& stage = expected.state.stages[0];
  // The texture is the slot's own record, while the picture address on the next line points at the
  // texels themselves.
  stage.texture = AddressOf(record);
  stage.picture = AddressOf(picture.pixels);
  stage.width = picture.width;
  stage.height = picture.height;
  stage.levels = 1;
  stage.linear = 1;
  // Without a sharper picture, its address and size stay zero.
  if (hi != nullptr) {
    stage.highDetail = AddressOf(hi->pixels);
    stage.highDetailWidth = hi->width;
    stage.highDetailHeight = hi->height;
  }
  stage.addressU = 3;
  stage.addressV = 3;
  stage.filtered = 1;
  stage.magFilter = 2;
  stage.minFilter = 2;
  stage.key = flags;
  stage.colourOp = 4;
  stage.colourArg1 = 2;
  stage.colourArg2 = 0;
  stage.alphaOp = 4;
  stage.alphaArg1 = 2;
  stage.alphaArg2 = 0;
  // For the 24 x 16 picture this is 384 texels.
  stage.texelsPerFace = picture.width * picture.height;
  DrawState& s = expected.state;
  s.activeStages = 1;
  s.depthFunction = 0x207;
  s.blending = 1;
  s.sourceBlend = 0x302;
  s.destinationBlend = 0x303;
  s.blendEquation = 0x8006;
  s.alphaFunction = 0x207;
  s.colourWriteMask = 0x01010101;
  s.textureFactor[0] = s.textureFactor[1] = s.textureFactor[2] = s.textureFactor[3] = 1.0f;
  s.targetData = target->dataAddress;
  s.targetPitch = target->pitches[0];
  s.targetWidth = target->width;
  s.targetHeight = target->height;
  s.targetFormat = target->format;
  s.target = AddressOf(target);
  // The slot is an integer word that carries the float's bits, not its rounded value.
  s.widescreenSlot = FloatBits(widescreen);
  s.layoutSlot = layout;
  // The first two entries stay zero: the viewport covers the target from its top-left corner, once
  // in integers and once in floats.
  s.viewportRect[2] = (int32_t)target->width;
  s.viewportRect[3] = (int32_t)target->height;
  s.viewport[2] = (float)target->width;
  s.viewport[3] = (float)target->height;
  s.viewportMaxZ = 1.0f;
  expected.attributeCount = 12;
  return expected;
}

static void ExpectSameState(const CmdDrawStatePayload& recorded, const CmdDrawStatePayload& expected) {
  const uint32_t* ours = (const uint32_t*)&recorded;
  const uint32_t* theirs = (const uint32_t*)&expected;
  // Floats are compared by their bits here, so an expected value must be computed to the very same
  // float. The offset in the message is in bytes and leads to the field.
  for (uint32_t i = 0; i < sizeof(CmdDrawStatePayload) / 4; i++) {
    EXPECT_EQ(ours[i], theirs[i]) << "draw state word at offset " << i * 4;
  }
}

TEST_F(OverlayDrawingTest, AQuadsStateVerticesAndTexelsAtTwoTargetSizes) {
  struct Case {
    uint32_t width, height;
  };
  // Both targets are 4:3, so a single factor scales x and y: 1 for the first and 2 for the second.
  const Case cases[] = {{640, 480}, {1280, 960}};
  HostPicture* picture = Picture(24, 16);
  HostPicture* hi = Picture(96, 64);
  gHostOptions.testWide = 1;  // 16:9 on the back buffer
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    ResetRecordingForTest();
    SetTarget(c.width, c.height);
    gOverlay.layoutMode = 3;
    RecordOverlayQuad(7, target, 100.0f, 50.0f, 48.0f, 32.0f, picture, hi, 0x6A123456);
    std::vector<Quad> quads = RecordedQuads();
    ASSERT_EQ(quads.size(), 1u);
    const HostResource* record = OverlaySlotRecord(7);
    ASSERT_NE(record, nullptr);
    // The factor is 16/9 because SetTarget has made this target the back buffer; the layout is the
    // mode set just before the quad was recorded.
    ExpectSameState(*quads[0].state, ExpectedQuadState(record, *picture, hi, 0x6A123456, target, 16.0f / 9.0f, 3));
    EXPECT_EQ(record->tag, 0x4B574431u);
    EXPECT_EQ(record->kind, 4u);
    EXPECT_EQ(record->width, 24u);
    EXPECT_EQ(record->height, 16u);
    EXPECT_EQ(record->levels, 1u);
    EXPECT_EQ(record->format, 0x12u);
    // 24 x 16 texels of 4 bytes make 1536.
    EXPECT_EQ(record->storageSize, 24u * 16 * 4);
    EXPECT_NE(record->dataAddress, 0u);
    // The quad is given in 640 x 480 units. Its right edge is at 100 + 48 = 148 and its bottom at
    // 50 + 32 = 82, which become 296 and 164 on the larger target.
    float s = (float)c.width / 640.0f;
    // v runs from the picture's height at the top to 0: its rows are stored bottom-up.
    const Corner corners[4] = {
        {100 * s, 50 * s, 0, 16}, {148 * s, 50 * s, 24, 16}, {148 * s, 82 * s, 24, 0}, {100 * s, 82 * s, 0, 0}};
    ExpectCorners(quads[0], corners);
  }
}

TEST_F(OverlayDrawingTest, EachSlotHasARecordAndACellOfItsOwn) {
  std::vector<uint32_t> cells;
  HostPicture* picture = Picture(4, 4);
  for (uint32_t slot = 0; slot < kOverlaySlotCount; slot++) {
    RecordOverlayQuad(slot, target, 0, 0, 4, 4, picture, nullptr, 0);
    const HostResource* record = OverlaySlotRecord(slot);
    ASSERT_NE(record, nullptr);
    // The address is kept for the check after the loop, which shows that no two slots share their
    // data.
    cells.push_back(record->dataAddress);
    EXPECT_EQ(record->dataAddress % 16, 0u);
    if (slot > 0) EXPECT_NE(OverlaySlotRecord(slot - 1), record);
  }
  // Sorted first, so that comparing neighbours is enough to prove any two cells at least 16 bytes
  // apart, whatever order the slots were laid out in.
  std::sort(cells.begin(), cells.end());
  for (size_t i = 1; i < cells.size(); i++) EXPECT_GE(cells[i] - cells[i - 1], 16u);
  // The count itself is one past the last slot and has no record.
  EXPECT_EQ(OverlaySlotRecord(kOverlaySlotCount), nullptr);
}

TEST_F(OverlayDrawingTest, NothingIsRecordedForAPictureWithoutPixels) {
  HostPicture empty = {24, 16, nullptr};
  RecordOverlayQuad(5, target, 0, 0, 10, 10, &empty, nullptr, 0);
  // A null picture is turned away just like one without pixels.
  RecordOverlayQuad(5, target, 0, 0, 10, 10, nullptr, nullptr, 0);
  EXPECT_EQ(FrameBeingRecorded()->used, 0u);
  gControlsPagePictures[3].plain = empty;
  // Starts at -1 so that the 0 below must have been written by the call.
  float width = -1;
  DrawCachedPictureCentered(3, target, 10, 10, &width);
  EXPECT_EQ(width, 0.0f);
  EXPECT_EQ(FrameBeingRecorded()->used, 0u);
  // A picture that is not drawn uses up no slot.
  EXPECT_EQ(gOverlay.slotCounter, (uint32_t)kOverlayFirstPageSlot);
}

// A Controls page picture at its own size, its left edge at x and its middle on y, from the counter's
// slots up to 95 and none after.
TEST_F(OverlayDrawingTest, CachedPicturesTakeSlotsUpTo95) {
  HostPicturePair& pair = gControlsPagePictures[12];
  // The table gets a copy that shares its pixels with the one in the deque, which remains the
  // owner.
  pair.plain = *Picture(30, 20);
  pair.hi = *Picture(120, 80);
  gControlsPagePictures[13].plain = *Picture(8, 8);
  // Leaves two slots, 94 and 95. The first two draws use them, and the third finds the counter at
  // 96: it records nothing and reports width 0.
  gOverlay.slotCounter = 94;
  float width = 0;
  DrawCachedPictureCentered(12, target, 200, 100, &width);
  EXPECT_EQ(width, 30.0f);
  DrawCachedPictureCentered(13, target, 0, 0, &width);
  EXPECT_EQ(width, 8.0f);
  EXPECT_EQ(gOverlay.slotCounter, 96u);
  DrawCachedPictureCentered(12, target, 200, 100, &width);
  EXPECT_EQ(width, 0.0f);
  std::vector<Quad> quads = RecordedQuads();
  ASSERT_EQ(quads.size(), 2u);
  const TextureStage& first = quads[0].state->state.stages[0];
  EXPECT_EQ(first.texture, AddressOf(OverlaySlotRecord(94)));
  EXPECT_EQ(first.picture, AddressOf(pair.plain.pixels));
  EXPECT_EQ(first.highDetail, AddressOf(pair.hi.pixels));
  // The key is 0x60000000 plus the picture's index: 12 gives 0x6000000C.
  EXPECT_EQ(first.key, 0x6000000Cu);
  // Half of the height, 10, lies on each side of y = 100, while x = 200 is the left edge and not
  // the middle.
  const Corner corners[4] = {{200, 90, 0, 20}, {230, 90, 30, 20}, {230, 110, 30, 0}, {200, 110, 0, 0}};
  ExpectCorners(quads[0], corners);
  const TextureStage& second = quads[1].state->state.stages[0];
  EXPECT_EQ(second.texture, AddressOf(OverlaySlotRecord(95)));
  EXPECT_EQ(second.highDetail, 0u);  // no _hi picture
  EXPECT_EQ(second.key, 0x6000000Du);
  width = -1;
  DrawCachedPictureCentered(kControlsPagePictureCount, target, 0, 0, &width);
  EXPECT_EQ(width, 0.0f);
}

// A line of text: the small picture at the text scale, centred, the large one for the graphics card,
// the key's low 24 bits in its flags; nothing once the counter is past 95.
TEST_F(OverlayDrawingTest, TextLinesAreCentredAtTheTextScale) {
  HostPicture* atlas = Picture(8, 6);
  for (uint32_t i = 0; i < 48; i++) atlas->pixels[i] = 0xFF808080;
  gHostFont = {};
  // The atlases share one block of pixels. The font is therefore cleared at the end without a
  // free, and the deque gives the block back.
  for (HostPicture& font : gHostFont.atlases) font = *atlas;
  gHostFont.glyphHeight = 6;
  // 'A' is 8 wide with an advance of 8, so "AA" makes a large line of 16 x 6.
  gHostFont.glyphs['A' - kHostGlyphFirst] = {0, 8, 8};
  gHostPageState.hostFontReady.store(1);
  gOverlay.textScale = 2.0f;
  DrawTextCentered("AA", target, 320, 240, 1);
  std::vector<Quad> quads = RecordedQuads();
  ASSERT_EQ(quads.size(), 1u);
  uint32_t key = TextLineKey("AA", 1);
  const TextLineSlot* line = nullptr;
  // The drawn line is kept in a slot under its key, and finding it there gives the addresses that
  // the quad should carry.
  for (const TextLineSlot& slot : gTextLines.slots) {
    if (slot.key == key) line = &slot;
  }
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->small.width, 4u);   // 16 / 4
  ASSERT_EQ(line->small.height, 2u);  // (6 + 3) / 4
  const TextureStage& stage = quads[0].state->state.stages[0];
  EXPECT_EQ(stage.picture, AddressOf(line->small.pixels));
  EXPECT_EQ(stage.highDetail, AddressOf(line->large.pixels));
  EXPECT_EQ(stage.highDetailWidth, 16u);
  EXPECT_EQ(stage.highDetailHeight, 6u);
  // The top byte is fixed at 0x6A, so the line's key loses its own top byte to it.
  EXPECT_EQ(stage.key, (key & 0xFFFFFF) | 0x6A000000);
  EXPECT_EQ(stage.texture, AddressOf(OverlaySlotRecord(kOverlayFirstPageSlot)));
  // The small line of 4 x 2 at scale 2 covers 8 x 4. Centred on (320, 240), it runs from 316 to
  // 324 and from 238 to 242.
  const Corner corners[4] = {{316, 238, 0, 2}, {324, 238, 4, 2}, {324, 242, 4, 0}, {316, 242, 0, 0}};
  ExpectCorners(quads[0], corners);
  // The counter is past its last slot, so the second draw adds no quad and the frame still holds
  // one.
  gOverlay.slotCounter = 96;
  DrawTextCentered("AA", target, 320, 240, 1);
  EXPECT_EQ(RecordedQuads().size(), 1u);
  gHostPageState.hostFontReady.store(0);
  for (TextLineSlot& slot : gTextLines.slots) {
    // Line pictures are given back by capacity, counted in texels of 4 bytes, because a slot's
    // memory can be larger than the line it holds. TearDown does not touch the lines, the font or
    // its ready word, so they are put back here.
    PageFree(slot.large.pixels, slot.largeCapacity * 4);
    PageFree(slot.small.pixels, slot.smallCapacity * 4);
  }
  gTextLines = {};
  gHostFont = {};
}

// A normal-style prompt in a box gives way to its glow picture, scaled as the normal one would be and
// centred in the same box, with the glow flag flipped; anything else is drawn as given.
TEST_F(OverlayDrawingTest, PromptsInABoxSwapToTheirGlowStyle) {
  // These point into the set itself, because a prompt is known by its place there: "plain" below
  // has the same size but lies outside the set, and it is not swapped.
  HostPicture* normal = &gPromptPictureSet[PromptPictureIndex(1, 2, kPromptNormal, 0)];
  HostPicture* normalHi = &gPromptPictureSet[PromptPictureIndex(1, 2, kPromptNormal, 1)];
  HostPicture* glow = &gPromptPictureSet[PromptPictureIndex(1, 2, kPromptGlow, 0)];
  HostPicture* glowHi = &gPromptPictureSet[PromptPictureIndex(1, 2, kPromptGlow, 1)];
  *normal = *Picture(20, 10);
  *normalHi = *Picture(80, 40);
  *glow = *Picture(30, 16);
  *glowHi = *Picture(120, 64);
  HostPicture* plain = Picture(20, 10);

  DrawPromptPictureFitted(5, target, 100, 200, 40, 20, normal, normalHi, 0x62212345);
  // The glow's size scaled by the box over the normal picture: 30 x 40 / 20 by 16 x 20 / 10.
  std::vector<Quad> quads = RecordedQuads();
  ASSERT_EQ(quads.size(), 1u);
  const TextureStage& swapped = quads[0].state->state.stages[0];
  EXPECT_EQ(swapped.picture, AddressOf(glow->pixels));
  EXPECT_EQ(swapped.width, 30u);
  EXPECT_EQ(swapped.highDetail, AddressOf(glowHi->pixels));
  // The flags change from 0x62212345 by the one bit 0x00080000: 0x21 becomes 0x29, and the rest is
  // kept.
  EXPECT_EQ(swapped.key, 0x62292345u);
  EXPECT_EQ(swapped.texture, AddressOf(OverlaySlotRecord(5)));
  // Both scales are 2, so the glow covers 60 x 32. The box's centre is (120, 210), which gives 90
  // to 150 and 194 to 226, beyond the box on each side.
  const Corner glowCorners[4] = {{90, 194, 0, 16}, {150, 194, 30, 16}, {150, 226, 30, 0}, {90, 226, 0, 0}};
  ExpectCorners(quads[0], glowCorners);

  // The cases part the two swaps: without the glow picture the normal pair is drawn with its flags
  // untouched, but without just the glow's _hi the glow is still drawn, with no sharper picture
  // instead of the normal one's.
  struct Case {
    const char* what;
    const HostPicture* picture;
    const HostPicture* hi;
    bool glowMissing;
    bool glowHiMissing;
    uint32_t expectedPicture, expectedHi, expectedKey;
  };
  // Has a size but no pixels, so the quad must go by the pixels and carry no sharper picture.
  HostPicture noPixels = {80, 40, nullptr};
  const Case cases[] = {
      {"not a prompt",
       plain,
       normalHi,
       false,
       false,
       AddressOf(plain->pixels),
       AddressOf(normalHi->pixels),
       0x62212345},
      {"a hi picture without pixels", plain, &noPixels, false, false, AddressOf(plain->pixels), 0, 0x62212345},
      {"no glow picture",
       normal,
       normalHi,
       true,
       false,
       AddressOf(normal->pixels),
       AddressOf(normalHi->pixels),
       0x62212345},
      {"no glow _hi", normal, normalHi, false, true, AddressOf(glow->pixels), 0, 0x62292345},
  };
  // The cases overwrite these entries of the set, so the good pictures are kept here and put back
  // wherever a case doesn't take them away.
  HostPicture keptGlow = *glow;
  HostPicture keptGlowHi = *glowHi;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRecordingForTest();
    *glow = c.glowMissing ? HostPicture{30, 16, nullptr} : keptGlow;
    *glowHi = c.glowHiMissing ? HostPicture{120, 64, nullptr} : keptGlowHi;
    DrawPromptPictureFitted(5, target, 100, 200, 40, 20, c.picture, c.hi, 0x62212345);
    quads = RecordedQuads();
    ASSERT_EQ(quads.size(), 1u);
    const TextureStage& stage = quads[0].state->state.stages[0];
    EXPECT_EQ(stage.picture, c.expectedPicture);
    EXPECT_EQ(stage.highDetail, c.expectedHi);
    EXPECT_EQ(stage.key, c.expectedKey);
  }
  *glow = keptGlow;
  *glowHi = keptGlowHi;
}

// The pending picture goes to the left or right third of a wide HUD, or the middle, for this one draw;
// the layout mode in force before comes back. Its rectangle belongs to a 125 x 125 square.
TEST_F(OverlayDrawingTest, ThePendingPictureTakesItsThirdOnceAndTheModeComesBack) {
  struct Case {
    float x, width;
    int32_t hudWide;
    uint32_t layout;
  };
  const Case cases[] = {
      {10, 50, 1, 3},   // right edge at 60 of 640: in the left third
      {200, 30, 1, 2},  // across the left third's edge
      {430, 50, 1, 4},  // left edge at 430 of 640, past 0.66
      {400, 50, 1, 2},  // left edge before 0.66
      {10, 50, 0, 2},   // a centred HUD
      {430, 50, 0, 2},
  };
  // Twice 640 x 480, which is where the factor 2 in the corners comes from.
  SetTarget(1280, 960);
  HostPicture* picture = Picture(135, 135);
  HostPicture* hi = Picture(270, 270);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " width " << c.width << " hud " << c.hudWide);
    ResetRecordingForTest();
    gHostSettings.hudWide = c.hudWide;
    // Mode 1 is not the layout expected in any of the cases, so finding it again after the draw
    // proves that it was put back.
    gOverlay.layoutMode = 1;
    gPendingPicture = {*picture, *hi, target, c.x, 100, c.width, c.width, 1};
    DrawPendingPicture();
    EXPECT_EQ(gPendingPicture.pending, 0u);
    EXPECT_EQ(gOverlay.layoutMode, 1u);
    std::vector<Quad> quads = RecordedQuads();
    ASSERT_EQ(quads.size(), 1u);
    const DrawState& state = quads[0].state->state;
    EXPECT_EQ(state.layoutSlot, c.layout);
    EXPECT_EQ(state.stages[0].key, 0x7B000000u);
    EXPECT_EQ(state.stages[0].texture, AddressOf(OverlaySlotRecord(kOverlayPendingSlot)));
    EXPECT_EQ(state.stages[0].highDetail, AddressOf(hi->pixels));
    // t = (135 - 125) / 2 = 5: the quad starts 5 x width / 125 earlier and is 135 x width / 125 wide.
    float inset = 5 * c.width / 125;
    float size = 135 * c.width / 125;
    float left = (c.x - inset) * 2, top = (100 - inset) * 2;
    const Corner corners[4] = {{left, top, 0, 135},
                               {left + size * 2, top, 135, 135},
                               {left + size * 2, top + size * 2, 135, 0},
                               {left, top + size * 2, 0, 0}};
    ExpectCorners(quads[0], corners);
    DrawPendingPicture();  // once only
    EXPECT_EQ(RecordedQuads().size(), 1u);
  }
  // Without pixels or without a target nothing is drawn, yet the request is still used up and does
  // not wait for a later frame.
  const PendingPicture nothing[] = {{{135, 135, nullptr}, {}, target, 10, 10, 25, 25, 1},
                                    {*picture, {}, nullptr, 10, 10, 25, 25, 1}};
  for (const PendingPicture& pending : nothing) {
    ResetRecordingForTest();
    gPendingPicture = pending;
    DrawPendingPicture();
    EXPECT_EQ(gPendingPicture.pending, 0u);
    EXPECT_EQ(FrameBeingRecorded()->used, 0u);
  }
}

TEST_F(OverlayDrawingTest, TheWidescreenFactorByTargetRendererAndOptions) {
  // Has the back buffer's size, so only its identity can tell it apart from the main target.
  other = MakeTestResource(kResourceTexture, 640, 480, 0x12);
  struct Case {
    const char* what;
    const char* option;  // a command-line option, or null
    const char* optionValue;
    uint32_t gpu;
    float aspect;
    int target;  // 0 null, 1 the back buffer, 2 another target
    VrMode vr;
    float expected;
  };
  // An option works on either renderer and goes before the setting; the setting counts only on the
  // graphics card, and only from 1.34 up. 4:3 is 1.333 and so falls below that.
  const Case cases[] = {
      {"null target", "--test-wide", nullptr, 1, 1.7777778f, 0, kVrOff, 0.0f},
      {"not the main target", "--test-wide", nullptr, 1, 1.7777778f, 2, kVrOff, 0.0f},
      {"software renderer, no option", nullptr, nullptr, 0, 1.7777778f, 1, kVrOff, 0.0f},
      {"4:3 on the graphics card", nullptr, nullptr, 1, 4.0f / 3.0f, 1, kVrOff, 0.0f},
      {"auto aspect not yet worked out", nullptr, nullptr, 1, -1.0f, 1, kVrOff, 0.0f},
      {"below 1.34", nullptr, nullptr, 1, 1.339f, 1, kVrOff, 0.0f},
      {"16:10 on the graphics card", nullptr, nullptr, 1, 1.6f, 1, kVrOff, 1.6f},
      {"--test-wide", "--test-wide", nullptr, 0, -1.0f, 1, kVrOff, 16.0f / 9.0f},
      {"--test-aspect 21:9", "--test-aspect", "21:9", 0, -1.0f, 1, kVrOff, 21.0f / 9.0f},
      {"--test-aspect wins over the setting", "--test-aspect", "21:9", 1, 1.6f, 1, kVrOff, 21.0f / 9.0f},
      {"look mode before the headset's factor", "--test-wide", nullptr, 0, -1.0f, 1, kVrLook, 16.0f / 9.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char program[] = "Kerbwick.exe";
    // The words are writable arrays because the parser takes plain char pointers. Those beyond the
    // count are left empty and are not part of the command line.
    char option[32] = "";
    char value[32] = "";
    char* words[] = {program, option, value};
    int count = 1;
    if (c.option != nullptr) {
      snprintf(option, sizeof(option), "%s", c.option);
      count = 2;
      if (c.optionValue != nullptr) {
        snprintf(value, sizeof(value), "%s", c.optionValue);
        count = 3;
      }
    }
    const char* xbe = nullptr;
    // Parsing has to start from fresh options, since the loop does not clear them: the software
    // case after a --test-wide one expects 0 and would get 16:9 from a leftover.
    ASSERT_EQ(ParseHostOptions(count, words, &xbe), kOptionsRun);
    gGpuRendererActive = c.gpu;
    gHostSettings.aspect = c.aspect;
    gHostSettings.vr = c.vr;
    const HostResource* targets[] = {nullptr, target, other};
    EXPECT_FLOAT_EQ(WidescreenFactor(targets[c.target]), c.expected);
  }
  // A ratio below 1.34 that reached the options stays off.
  gHostOptions = {};
  gHostOptions.testWide = 1;
  // Set directly, without the parser. The ratio goes before testWide even when it is too small, so
  // the result is 0 and not 16/9.
  gHostOptions.testAspect = 1.3f;
  EXPECT_EQ(WidescreenFactor(target), 0.0f);
}
