// The draw-state snapshot over a fake block of the game's memory and the host's device slots.
#include <gtest/gtest.h>

#include <string.h>

#include "game/game_addresses.h"
#include "graphics/d3d9/gpu_device.h"
#include "graphics/device_state.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/draw_state.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/textures/hd_texture_index.h"
#include "graphics/textures/texture_preparation.h"
#include "graphics_fixture.h"
#include "input/controllers.h"
#include "render_thread_stand_in.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "test_platform.h"

// Compares raw bytes, so struct padding counts as well as fields: a range passes when the snapshot
// has cleared it, not merely when its fields compare equal to zero. A float of -0.0 would fail,
// because its sign bit is set. A size of 0 gives true.
static bool AllZero(const void* data, size_t size) {
  const uint8_t* bytes = (const uint8_t*)data;
  for (size_t i = 0; i < size; i++) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Copies the bit pattern instead of converting the number, since the game's state words are 32-bit
// integers that hold floats: 0.5f becomes 0x3F000000, where a cast would give 0. Using memcpy
// keeps clear of the aliasing rules a pointer cast would break.
static uint32_t FloatBits(float value) {
  uint32_t word;
  memcpy(&word, &value, 4);
  return word;
}

// Four bytes a pixel, so 32x16 takes 2048 bytes. The pixels belong to the calling test, which
// gives them back with PageFree; TearDown clears the picture tables but doesn't free what they
// point to.
static HostPicture MakePicture(uint32_t width, uint32_t height) {
  return {width, height, (uint32_t*)PageAlloc(width * height * 4)};
}

namespace {

// googletest builds a new fixture for each test, but the device, settings and picture tables are
// globals that outlive it. SetUp therefore gives the snapshot a known starting point, and TearDown
// takes out what a test may have left in those globals.
class DrawStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRenderThreadIdle();
    ResetRecordingForTest();
    TakeTestLog();
    // Empties the texture slots, registers and render target in one go, so the back buffer and
    // viewport have to be set after it.
    gDevice = {};
    backBuffer = MakeTestResource(kResourceSurface, 640, 480, 30);
    // With no render target in its slot, this is the surface the snapshot reports as the target.
    gDevice.backBuffer = backBuffer;
    gDevice.viewport = {0, 0, 640, 480, 0.0f, 1.0f};
    gHostSettings.fog = 1;
    gHostSettings.drawDistance = 1.5f;
    gHostSettings.hudWide = 1;
    gHostSettings.buttonPrompts = kPromptsAuto;
    gHostOptions.testHd = 0;
    // The device's defaults: stage 0 modulates, the others are disabled.
    guest.StageState(0, 12) = 4;
    guest.StageState(0, 16) = 2;
    // Word 12 of a stage ends up in colourOp and word 16 in alphaOp; 1 in them means disabled.
    // Tests that look at stage 0 alone rely on stage 1 being off here.
    for (uint32_t s = 1; s < 4; s++) guest.StageState(s, 12) = guest.StageState(s, 16) = 1;
  }
  void TearDown() override {
    // The slots go first, so that the device no longer points at the resources released further
    // down.
    gDevice = {};
    gGpuRendererActive = 0;
    gControllers.lastActiveKind = 0;
    gPromptPicturesPresent = 0;
    memset(gPromptPictureSet, 0, sizeof(gPromptPictureSet));
    memset(gTitlePicturesByKind, 0, sizeof(gTitlePicturesByKind));
    gSharperPictureCount = 0;
    // The HD texture test points this index at an array on its own stack, which is gone by the
    // time TearDown runs.
    gHdTextureIndex = {};
    FreeTestResource(backBuffer);
    for (HostResource* texture : textures) FreeTestResource(texture);
  }
  // The fixture keeps what this returns and frees it in TearDown, so tests don't free it
  // themselves. Resources made directly with MakeTestResource aren't in that list and need their
  // own FreeTestResource.
  HostResource* Texture(uint32_t width, uint32_t height, uint32_t format, uint32_t kind = kResourceTexture) {
    HostResource* texture = MakeTestResource(kind, width, height, format);
    // Prepared once, so that what a test then sets on the texture stays until its contents change.
    uint32_t key = 0;
    PrepareTexture(texture, nullptr, &key);
    textures.push_back(texture);
    return texture;
  }
  // A reference to the global snapshot, not a copy. Values needed after another SnapshotDrawState
  // have to be saved first, as the depth buffer's address is in the render target test.
  const DrawState& state() { return gDrawStateSnapshot; }
  FakeGuestMemory guest;
  HostResource* backBuffer = nullptr;
  std::vector<HostResource*> textures;
};

}  // namespace

// Stage 1 keeps the disabled state from SetUp, so the count stops at 1 although stage 2 has both a
// texture and an enabled operation. Both later stages must read as zeros, with nothing of the
// texture in slot 2 coming through.
TEST_F(DrawStateTest, ADisabledStageEndsTheStages) {
  gDevice.textureSlots[0] = Texture(64, 64, 18);
  gDevice.textureSlots[2] = Texture(32, 32, 18);
  guest.StageState(2, 12) = 4;  // enabled, but behind a disabled stage 1
  SnapshotDrawState();
  EXPECT_EQ(state().activeStages, 1u);
  EXPECT_EQ(state().stages[0].texture, AddressOf(gDevice.textureSlots[0]));
  EXPECT_TRUE(AllZero(&state().stages[1], sizeof(TextureStage)));
  EXPECT_TRUE(AllZero(&state().stages[2], sizeof(TextureStage)));
}

// Four ways for a texture to be unusable: an empty slot, a cleared tag, a resource of the wrong
// kind and one without storage. The stage still counts as active, because its operations alone can
// produce a colour.
TEST_F(DrawStateTest, AStageWithoutAUsableTextureKeepsOnlyItsOperations) {
  HostResource* untagged = Texture(64, 64, 18);
  untagged->tag = 0;
  HostResource* vertexBuffer = Texture(64, 64, 18, kResourceVertexBuffer);
  HostResource* noStorage = Texture(64, 64, 18);
  noStorage->storage = 0;
  HostResource* candidates[] = {nullptr, untagged, vertexBuffer, noStorage};
  for (HostResource* texture : candidates) {
    gDevice.textureSlots[0] = texture;
    // Each word gets 100 plus its own index, so an expected value names the word it came from:
    // colourOp 112 was read from word 12. A swapped pair of fields would show at once.
    for (uint32_t t = 0; t < 32; t++) guest.StageState(0, t) = 100 + t;
    SnapshotDrawState();
    EXPECT_EQ(state().activeStages, 1u);
    const TextureStage& stage = state().stages[0];
    EXPECT_EQ(stage.colourOp, 112u);
    EXPECT_EQ(stage.colourArg0, 113u);
    EXPECT_EQ(stage.colourArg1, 114u);
    EXPECT_EQ(stage.colourArg2, 115u);
    EXPECT_EQ(stage.alphaOp, 116u);
    EXPECT_EQ(stage.alphaArg0, 117u);
    EXPECT_EQ(stage.alphaArg1, 118u);
    EXPECT_EQ(stage.alphaArg2, 119u);
    EXPECT_EQ(stage.resultArg, 120u);
    // Covers the fields declared before colourOp, so it depends on the order in TextureStage. A
    // texture field placed after the operations needs a check of its own, as texelsPerFace has.
    EXPECT_TRUE(AllZero(&stage, offsetof(TextureStage, colourOp)));
    EXPECT_EQ(stage.texelsPerFace, 0u);
  }
}

TEST_F(DrawStateTest, StageFromTheTextureAndItsStates) {
  HostResource* texture = Texture(64, 32, 18);  // linear 32-bit
  // Set after Texture() has already prepared the resource, so the snapshot has to read the level
  // count from the resource itself.
  texture->levels = 3;
  texture->contentVersion.store(77);
  gDevice.textureSlots[0] = texture;
  // A 2 in either filter is enough to make the stage filtered; 0 and 1 in both leave it
  // unfiltered.
  const uint32_t states[][3] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {1, 2, 1}};  // mag, min -> filtered
  for (const auto& row : states) {
    guest.StageState(0, 0) = 3;
    guest.StageState(0, 1) = 1;
    guest.StageState(0, 3) = row[0];
    guest.StageState(0, 4) = row[1];
    guest.StageState(0, 5) = 2;
    guest.StageState(0, 29) = 0xFF00FF00;
    SnapshotDrawState();
    const TextureStage& stage = state().stages[0];
    EXPECT_EQ(stage.filtered, row[2]) << "mag " << row[0] << " min " << row[1];
    EXPECT_EQ(stage.texture, AddressOf(texture));
    EXPECT_EQ(stage.picture, texture->decodedPicture);
    EXPECT_EQ(stage.key, SampledContentKey(AtAddress<uint8_t>(texture->storage), texture->storageSize));
    EXPECT_EQ(stage.width, 64u);
    EXPECT_EQ(stage.height, 32u);
    EXPECT_EQ(stage.levels, 3u);
    EXPECT_EQ(stage.linear, 1u);
    EXPECT_EQ(stage.cube, 0u);
    EXPECT_EQ(stage.addressU, 3u);
    EXPECT_EQ(stage.addressV, 1u);
    EXPECT_EQ(stage.magFilter, row[0]);
    EXPECT_EQ(stage.minFilter, row[1]);
    EXPECT_EQ(stage.mipFilter, 2u);
    EXPECT_EQ(stage.borderColour, 0xFF00FF00u);
    // Counts the largest level alone: 64 * 32 = 2048, although the texture has three levels.
    EXPECT_EQ(stage.texelsPerFace, 64u * 32);
  }
  // A cube texture of a swizzled format; a surface view stands for its parent.
  HostResource* cube = Texture(16, 16, 6, kResourceCubeTexture);
  HostResource* view = Texture(16, 16, 6, kResourceSurface);
  view->parent = AddressOf(cube);
  gDevice.textureSlots[0] = view;
  SnapshotDrawState();
  EXPECT_EQ(state().stages[0].texture, AddressOf(cube));
  EXPECT_EQ(state().stages[0].cube, 1u);
  EXPECT_EQ(state().stages[0].linear, 0u);
  // One face of 16 * 16, not the six faces together.
  EXPECT_EQ(state().stages[0].texelsPerFace, 256u);
}

TEST_F(DrawStateTest, DepthBlendAndAlphaFromTheRegisters) {
  // The registers are still all zero here, yet the functions and the equation expected below are
  // not: the snapshot puts a default in place of a register that was never written.
  SnapshotDrawState();
  EXPECT_EQ(state().depthTest, 0u);
  EXPECT_EQ(state().depthFunction, 0x203u);
  EXPECT_EQ(state().blendEquation, 0x8006u);
  EXPECT_EQ(state().alphaFunction, 0x207u);

  HostResource* depth = MakeTestResource(kResourceSurface, 640, 480, 46);
  gDevice.depthSurfaceSlot = depth;
  guest.RenderState(124) = 1;
  // The registers are named by byte offset and stored as 32-bit words, hence the division: 0x35C /
  // 4 is word 215.
  gDevice.registers[0x35C / 4] = 1;
  gDevice.registers[0x354 / 4] = 0x201;
  gDevice.registers[0x304 / 4] = 1;
  gDevice.registers[0x344 / 4] = 0x302;
  gDevice.registers[0x348 / 4] = 0x303;
  gDevice.registers[0x350 / 4] = 0x800A;
  // Packed with alpha in the top byte, then red, green and blue, while the snapshot stores red
  // first: 0xFF goes to [0], 0x33 to [1], 0x00 to [2] and 0x80 to [3].
  gDevice.registers[0x34C / 4] = 0x80FF3300;
  gDevice.registers[0x300 / 4] = 1;
  gDevice.registers[0x33C / 4] = 0x204;
  // More than a byte can hold. The reference must still come out as 1.0, not as 511 / 255, which
  // is about 2.
  gDevice.registers[0x340 / 4] = 0x1FF;
  gDevice.registers[0x358 / 4] = 0x01010101;
  guest.RenderState(129) = 0x40102030;
  guest.RenderState(93) = 5;
  guest.RenderState(128) = 0x1234;
  SnapshotDrawState();
  EXPECT_EQ(state().depthTest, 1u);
  EXPECT_EQ(state().depthWrite, 1u);
  EXPECT_EQ(state().depthFunction, 0x201u);
  EXPECT_EQ(state().blending, 1u);
  EXPECT_EQ(state().sourceBlend, 0x302u);
  EXPECT_EQ(state().destinationBlend, 0x303u);
  EXPECT_EQ(state().blendEquation, 0x800Au);
  EXPECT_FLOAT_EQ(state().blendColour[0], 1.0f);
  EXPECT_FLOAT_EQ(state().blendColour[1], 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(state().blendColour[2], 0.0f);
  EXPECT_FLOAT_EQ(state().blendColour[3], 0x80 / 255.0f);
  EXPECT_EQ(state().alphaTest, 1u);
  EXPECT_EQ(state().alphaFunction, 0x204u);
  EXPECT_FLOAT_EQ(state().alphaReference, 1.0f);
  EXPECT_EQ(state().colourWriteMask, 0x01010101u);
  EXPECT_FLOAT_EQ(state().textureFactor[0], 0x10 / 255.0f);
  EXPECT_FLOAT_EQ(state().textureFactor[3], 0x40 / 255.0f);
  // The 5 written above is reduced to a flag of 1, while state 128 is passed on unchanged.
  EXPECT_EQ(state().renderState93, 1u);
  EXPECT_EQ(state().renderState128, 0x1234u);
  // Depth writes need the depth test.
  guest.RenderState(124) = 0;
  SnapshotDrawState();
  EXPECT_EQ(state().depthTest, 0u);
  // The register at 0x35C still holds 1 from above, so it is state 124 alone that turns the writes
  // off.
  EXPECT_EQ(state().depthWrite, 0u);
  FreeTestResource(depth);
}

// States 82 to 86 hold the switch, mode, start, end and density, and 119 the colour. Draw distance
// multiplies the two distances and divides the density: at 2.0, 10 to 100 becomes 20 to 200 and
// 0.5 becomes 0.25.
TEST_F(DrawStateTest, FogFollowsTheSettingAndTheGameStates) {
  guest.RenderState(82) = 1;
  guest.RenderState(83) = 3;
  guest.RenderState(84) = FloatBits(10.0f);
  guest.RenderState(85) = FloatBits(100.0f);
  guest.RenderState(86) = FloatBits(0.5f);
  guest.RenderState(119) = 0x00FF8000;
  guest.RenderState(93) = 1;
  guest.RenderState(128) = 9;
  gHostSettings.drawDistance = 2.0f;
  SnapshotDrawState();
  EXPECT_EQ(state().fog, 1u);
  EXPECT_EQ(state().fogMode, 3);
  EXPECT_FLOAT_EQ(state().fogColour[0], 1.0f);
  EXPECT_FLOAT_EQ(state().fogColour[1], 128 / 255.0f);
  EXPECT_FLOAT_EQ(state().fogColour[2], 0.0f);
  EXPECT_FLOAT_EQ(state().fogStart, 20.0f);
  EXPECT_FLOAT_EQ(state().fogEnd, 200.0f);
  EXPECT_FLOAT_EQ(state().fogDensity, 0.25f);
  // A factor below 1 counts as 1, so the start is 10 again and not 5.
  gHostSettings.drawDistance = 0.5f;  // never nearer than the game's own
  SnapshotDrawState();
  EXPECT_FLOAT_EQ(state().fogStart, 10.0f);

  struct Case {
    int32_t setting;
    uint32_t enabled, mode;
  };
  // Each row breaks one condition: the player's setting is off, the game's switch is off, or the
  // mode is 0 or 4, which are not accepted as fog modes.
  const Case off[] = {{0, 1, 3}, {1, 0, 3}, {1, 1, 0}, {1, 1, 4}};
  for (const Case& c : off) {
    gHostSettings.fog = c.setting;
    guest.RenderState(82) = c.enabled;
    guest.RenderState(83) = c.mode;
    SnapshotDrawState();
    // States 93 and 128 are reported whether or not there is fog, so they must stay outside the
    // range cleared below.
    EXPECT_EQ(state().renderState93, 1u);
    EXPECT_EQ(state().renderState128, 9u);
    // Checks the fields from fog up to targetData as one block. A field added between them is
    // expected to be zero without fog; one that isn't fog belongs elsewhere in DrawState.
    EXPECT_TRUE(AllZero(&state().fog, offsetof(DrawState, targetData) - offsetof(DrawState, fog)))
        << "setting " << c.setting << " enabled " << c.enabled << " mode " << c.mode;
  }
}

TEST_F(DrawStateTest, ViewportIsClippedOnlyInTheIntegerRectangle) {
  struct Case {
    int32_t x, y;
    uint32_t width, height;
    int32_t rect[4];
  };
  // First row: the right edge is -20 + 700 = 680, cut to 640, and the bottom is -10 + 500 = 490,
  // cut to 480. In the third row the right edge is -100 + 50 = -50 and stays negative, since the
  // right is limited only by the target's width; right below left means an empty rectangle.
  const Case cases[] = {
      {-20, -10, 700, 500, {0, 0, 640, 480}},
      {10, 20, 100, 50, {10, 20, 110, 70}},
      {-100, 0, 50, 480, {0, 0, -50, 480}},
      {600, 400, 100, 100, {600, 400, 640, 480}},
  };
  for (const Case& c : cases) {
    // The device keeps the position unsigned, so -20 is stored as 0xFFFFFFEC and the snapshot has
    // to read it back as signed.
    gDevice.viewport = {(uint32_t)c.x, (uint32_t)c.y, c.width, c.height, 0.25f, 0.75f};
    SnapshotDrawState();
    for (int i = 0; i < 4; i++) EXPECT_EQ(state().viewportRect[i], c.rect[i]) << c.x << "," << c.y << " " << i;
    // The float viewport keeps the values as given. It sets how positions are scaled, so clipping
    // it would move and squash the picture instead of cutting it off.
    EXPECT_EQ(state().viewport[0], (float)c.x);
    EXPECT_EQ(state().viewport[1], (float)c.y);
    EXPECT_EQ(state().viewport[2], (float)c.width);
    EXPECT_EQ(state().viewport[3], (float)c.height);
    EXPECT_EQ(state().viewportMinZ, 0.25f);
    EXPECT_EQ(state().viewportMaxZ, 0.75f);
  }
}

TEST_F(DrawStateTest, TargetAndDepthBufferFollowTheRenderTarget) {
  SnapshotDrawState();
  EXPECT_EQ(state().target, AddressOf(backBuffer));
  EXPECT_EQ(state().targetData, backBuffer->dataAddress);
  // 640 pixels of 4 bytes.
  EXPECT_EQ(state().targetPitch, 2560u);
  EXPECT_EQ(state().targetWidth, 640u);
  EXPECT_EQ(state().targetHeight, 480u);
  EXPECT_EQ(state().targetFormat, 30u);
  EXPECT_EQ(backBuffer->drawnTo.load(), 1u);
  uint32_t depth = state().depthBuffer;
  ASSERT_NE(depth, 0u);
  const float* values = AtAddress<float>(depth);
  EXPECT_EQ(values[0], 1.0f);
  // The last value as well as the first, so a fill that stopped short would be noticed.
  EXPECT_EQ(values[640 * 480 - 1], 1.0f);

  // The same size keeps the buffer.
  HostResource* sameSize = MakeTestResource(kResourceSurface, 640, 480, 30);
  gDevice.renderTargetSlot = sameSize;
  SnapshotDrawState();
  EXPECT_EQ(state().depthBuffer, depth);
  EXPECT_EQ(state().target, AddressOf(sameSize));

  // Another size makes a new one; the old one goes through the deferred free, since a frame in
  // flight may still read it.
  HostResource* smaller = MakeTestResource(kResourceTexture, 256, 128, 18);
  HostResource* view = MakeTestResource(kResourceSurface, 256, 128, 18);
  // The slot holds a view, but the drawing lands in its parent, so it is the parent whose drawnTo
  // must be set.
  view->parent = AddressOf(smaller);
  gDevice.renderTargetSlot = view;
  uint32_t deferred = DeferredFreeCount();
  SnapshotDrawState();
  EXPECT_NE(state().depthBuffer, depth);
  EXPECT_EQ(DeferredFreeCount(), deferred + 1);
  // Replaced but still allocated: the free is only queued at this point.
  EXPECT_TRUE(TestPageIsAllocated(AtAddress<void>(depth)));
  EXPECT_EQ(AtAddress<float>(state().depthBuffer)[256 * 128 - 1], 1.0f);
  EXPECT_EQ(smaller->drawnTo.load(), 1u);
  // Once the renderer has finished the frame, a hand-over frees it.
  HandOverFrame(1, 0);
  HandOverFrame(1, 0);
  EXPECT_FALSE(TestPageIsAllocated(AtAddress<void>(depth)));

  // The buffer may take 256 MB: a target of exactly that many bytes of depth gets one, a larger
  // target none. Only the sizes are read, so the target's own storage stays small.
  struct Size {
    uint32_t width, height;
    bool made;
  };
  // 8192 * 8192 depths of 4 bytes are 268,435,456 bytes, exactly 256 MB. One more row adds 32,768
  // bytes and goes over the limit.
  const Size sizes[] = {{8192, 8192, true}, {8192, 8193, false}};
  HostResource* huge = MakeTestResource(kResourceSurface, 64, 64, 30);
  gDevice.renderTargetSlot = huge;
  for (const Size& c : sizes) {
    huge->width = c.width;
    huge->height = c.height;
    SnapshotDrawState();
    // An ASSERT, because the next line reads through this address and would crash if no buffer had
    // been made.
    ASSERT_EQ(state().depthBuffer != 0, c.made) << c.width << "x" << c.height;
    if (c.made) EXPECT_EQ(AtAddress<float>(state().depthBuffer)[8192u * 8192 - 1], 1.0f);
  }
  huge->width = huge->height = 64;
  // The target must change before the hand-overs: it is the snapshot at the new size that queues
  // the 256 MB buffer for freeing. It also takes huge out of the slot before it is freed.
  gDevice.renderTargetSlot = nullptr;
  SnapshotDrawState();  // back to the back buffer's size
  HandOverFrame(1, 0);
  HandOverFrame(1, 0);  // the big one goes
  FreeTestResource(huge);
  FreeTestResource(sameSize);
  FreeTestResource(smaller);
  FreeTestResource(view);
}

TEST_F(DrawStateTest, FrameMarksFromPromptAndTitleTextures) {
  struct Case {
    uint32_t promptIndex, width, height, format;
    uint32_t mask, small, big;
  };
  // Prompts come in threes, one group per button, so the mask bit is (index - 1) / 3: 5 and 6 both
  // give bit 1, mask 2, and 12 gives bit 3, mask 8. The third of a group, 6 or 12, also counts as
  // a small prompt. Without a prompt index, the size and format decide: 64x17 counts in formats 12
  // and 14 but not in 15.
  const Case cases[] = {
      {1, 32, 32, 18, 1, 0, 0},
      {5, 32, 32, 18, 2, 0, 0},
      {6, 32, 32, 18, 2, 1, 0},
      {12, 32, 32, 18, 8, 1, 0},
      {0, 360, 230, 18, 0, 0, 1},
      {0, 64, 17, 12, 0, 1, 0},
      {0, 64, 17, 14, 0, 1, 0},
      {0, 64, 17, 15, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that a mark left by the row before can't pass for this one's.
    gPromptPicturesSeenMask = gSmallPromptSeen = gBigTitlePictureSeen = 0;
    HostResource* texture = Texture(c.width, c.height, c.format);
    texture->promptIndex = c.promptIndex;
    gDevice.textureSlots[0] = texture;
    SnapshotDrawState();
    EXPECT_EQ(gPromptPicturesSeenMask, c.mask) << c.promptIndex << " " << c.width << "x" << c.height;
    EXPECT_EQ(gSmallPromptSeen, c.small) << c.promptIndex << " " << c.width << "x" << c.height;
    EXPECT_EQ(gBigTitlePictureSeen, c.big);
  }
}

TEST_F(DrawStateTest, PromptStyleInForce) {
  struct Case {
    int32_t setting;
    uint32_t pad;
    bool keyboardPictures, nintendoPictures;
    // -1 keeps the game's own pictures; 0 is Xbox, 1 PlayStation, 2 keyboard and 3 Nintendo.
    int32_t style;
  };
  // An explicit keyboard setting holds even with no keyboard pictures. For PlayStation, Nintendo
  // and auto, keyboard and mouse in use switch to style 2 when such pictures are loaded. The Xbox
  // setting stays at 0 even then. Nintendo without its pictures falls back to 0, and so does auto
  // with no controller known.
  const Case cases[] = {
      {kPromptsKeyboard, kPadXbox, false, false, 2},
      {kPromptsOriginal, kPadDualSense, true, true, -1},
      {kPromptsXbox, kPadKeyboardMouse, true, true, 0},
      {kPromptsPlayStation, kPadXbox, true, false, 1},
      {kPromptsPlayStation, kPadKeyboardMouse, true, false, 2},
      {kPromptsPlayStation, kPadKeyboardMouse, false, false, 1},
      {kPromptsNintendo, kPadKeyboardMouse, true, true, 2},
      {kPromptsNintendo, kPadXbox, false, true, 3},
      {kPromptsNintendo, kPadXbox, false, false, 0},
      {kPromptsAuto, kPadDualSense, true, true, 1},
      {kPromptsAuto, kPadKeyboardMouse, true, false, 2},
      {kPromptsAuto, kPadKeyboardMouse, false, false, 0},
      {kPromptsAuto, kPadNone, true, true, 0},
  };
  HostPicture picture = MakePicture(4, 4);
  for (const Case& c : cases) {
    gHostSettings.buttonPrompts = (ButtonPrompts)c.setting;
    gControllers.lastActiveKind = c.pad;
    // One picture anywhere in a layout makes the layout count as loaded. The two slots differ in
    // button, state and detail, so a check that looked only at a layout's first slot would fail
    // here. An empty HostPicture takes away what the previous row put in.
    gPromptPictureSet[PromptPictureIndex(kPromptLayoutKeyboard, 1, 2, 1)] =
        c.keyboardPictures ? picture : HostPicture{};
    gPromptPictureSet[PromptPictureIndex(kPromptLayoutNintendo, 3, 0, 0)] =
        c.nintendoPictures ? picture : HostPicture{};
    EXPECT_EQ(PromptStyleInForce(), c.style) << "setting " << c.setting << " pad " << c.pad;
  }
  PageFree(picture.pixels, 64);
}

TEST_F(DrawStateTest, PromptPicturesOfTheStyleInForceStandIn) {
  HostPicture plain = MakePicture(32, 16);
  HostPicture hi = MakePicture(64, 32);
  // PlayStation (style 1), button B, glow: prompt index 5.
  gPromptPictureSet[PromptPictureIndex(1, 1, 1, 0)] = plain;
  gPromptPictureSet[PromptPictureIndex(1, 1, 1, 1)] = hi;
  gPromptPicturesPresent = 1;
  gHostSettings.buttonPrompts = kPromptsPlayStation;
  HostResource* texture = Texture(32, 16, 18);
  texture->promptIndex = 5;
  gDevice.textureSlots[0] = texture;
  SnapshotDrawState();
  const TextureStage& stage = state().stages[0];
  EXPECT_EQ(stage.picture, AddressOf(plain.pixels));
  // The key is built from the style and the prompt rather than from the pixels: 12 + 5 = 17 gives
  // 0x40000011.
  EXPECT_EQ(stage.key, 0x40000000u + 12 + 5);
  EXPECT_EQ(stage.highDetail, AddressOf(hi.pixels));
  EXPECT_EQ(stage.highDetailWidth, 64u);
  EXPECT_EQ(stage.highDetailHeight, 32u);

  // What index 13 would name past the four buttons of style 1: the next style's first picture.
  gPromptPictureSet[PromptPictureIndex(2, 0, 0, 0)] = plain;
  struct Case {
    int32_t setting;
    uint32_t width;
    uint32_t promptsPresent;
    uint32_t promptIndex;
  };
  // The texture keeps its own decoded picture in each row. Index 13 works out as button (13 - 1) /
  // 3 = 4, one past the last, and the picture planted there has the matching size, so only a range
  // check on the index keeps it out.
  const Case kept[] = {
      {kPromptsOriginal, 32, 1, 5},      // the game's own pictures
      {kPromptsPlayStation, 33, 1, 5},   // a picture of another size
      {kPromptsPlayStation, 32, 0, 5},   // no prompt pictures loaded
      {kPromptsXbox, 32, 1, 5},          // nothing loaded for that style
      {kPromptsPlayStation, 32, 1, 13},  // past the twelve prompts
  };
  for (const Case& c : kept) {
    gHostSettings.buttonPrompts = (ButtonPrompts)c.setting;
    gPromptPicturesPresent = c.promptsPresent;
    texture->width = c.width;
    texture->promptIndex = c.promptIndex;
    SnapshotDrawState();
    EXPECT_EQ(state().stages[0].picture, texture->decodedPicture)
        << c.setting << " " << c.width << " " << c.promptIndex;
    EXPECT_EQ(state().stages[0].highDetail, 0u);
  }
  PageFree(plain.pixels, 0);
  PageFree(hi.pixels, 0);
}

TEST_F(DrawStateTest, TitlePicturesByKindAndSelector) {
  HostPicture plain = MakePicture(128, 64);
  HostPicture hi = MakePicture(256, 128);
  gTitlePicturesByKind[10] = {plain, hi};
  gTitlePicturesBySelector[1] = {plain, {}};
  HostResource* texture = Texture(128, 64, 18);
  texture->titleKind = 2;
  texture->highDetailKey = 1;  // a sharper picture would apply without the title picture
  // highDetailKey counts from 1, so key 1 names entry 0.
  gSharperPictures[0] = {128, 64, 0, MakePicture(512, 256)};
  gSharperPictureCount = 1;
  gDevice.textureSlots[0] = texture;
  guest.Word(GAME_MODE_WORD) = 4;  // Head to Head: kind 2 counts as 10
  SnapshotDrawState();
  // The second snapshot sees the same title picture again, and the log must still have one line
  // for it.
  SnapshotDrawState();
  EXPECT_EQ(state().stages[0].picture, AddressOf(plain.pixels));
  // 0x46000000 plus the kind after the change from 2 to 10, so the key too follows the game mode.
  EXPECT_EQ(state().stages[0].key, 0x4600000Au);
  EXPECT_EQ(state().stages[0].highDetail, AddressOf(hi.pixels));
  EXPECT_EQ(CountLogLines(TakeTestLog(), "INFO render: title picture 10 seen"), 1u);

  // Kind 1 with the menu's selector set takes the selector's table.
  texture->titleKind = 1;
  // The selector counts from 1: 2 takes entry 1 of the selector table, while the key holds the
  // selector itself, 0x48000000 + 2.
  gTitleMenuSelector = 2;
  SnapshotDrawState();
  EXPECT_EQ(state().stages[0].key, 0x48000002u);
  EXPECT_EQ(state().stages[0].highDetail, 0u) << "a title picture skips the sharper picture";

  // Without a title picture of its size, the sharper picture applies.
  gTitleMenuSelector = 0;
  guest.Word(GAME_MODE_WORD) = 0;
  // Outside mode 4, kind 2 stays 2, and that entry of the table is empty.
  texture->titleKind = 2;
  SnapshotDrawState();
  EXPECT_EQ(state().stages[0].picture, texture->decodedPicture);
  EXPECT_EQ(state().stages[0].highDetail, AddressOf(gSharperPictures[0].picture.pixels));
  EXPECT_EQ(state().stages[0].highDetailWidth, 512u);
  EXPECT_EQ(state().stages[0].highDetailKind, 0u);

  // Kind 3 notes its frame.
  gFrameNumber.store(1234);
  texture->titleKind = 3;
  SnapshotDrawState();
  EXPECT_EQ(gLastKind3TitleFrame, 1234u);
  // TearDown doesn't reset the frame number, so the test puts it back itself.
  gFrameNumber.store(0);
  PageFree(plain.pixels, 0);
  PageFree(hi.pixels, 0);
  PageFree(gSharperPictures[0].picture.pixels, 0);
  // TearDown resets only the count, so the entry with its freed pixels is emptied here.
  gSharperPictures[0] = {};
}

TEST_F(DrawStateTest, HdTextureInMemoryIsUsedWithTheGraphicsCardOrTestHd) {
  HdTextureEntry entries[2] = {};
  uint8_t* data = (uint8_t*)PageAlloc(4096);
  entries[1] = {64, 64, 0xABCDEF01, 256, 256, 5, 9, 4096, 0, AddressOf(data), 0, kHdNoPack, 0, 0};
  gHdTextureIndex = {entries, 2, 2, 2, 4096, 1, 1};
  HostResource* texture = Texture(64, 64, 12);
  // 0x10000 marks an HD index entry and the rest counts from 1, so this names entries[1]. 0x10003
  // in the last case would be entries[2], past the two there are.
  texture->highDetailKey = 0x10002;
  gDevice.textureSlots[0] = texture;
  gFrameNumber.store(500);
  struct Case {
    uint32_t gpu, testHd, key;
    bool used;
  };
  // Either the graphics renderer or the testHd option is enough; with neither, the loaded picture
  // is left alone.
  const Case cases[] = {
      {0, 0, 0x10002, false}, {1, 0, 0x10002, true}, {0, 1, 0x10002, true}, {1, 0, 0x10003, false},  // beyond the index
  };
  for (const Case& c : cases) {
    gGpuRendererActive = c.gpu;
    gHostOptions.testHd = c.testHd;
    texture->highDetailKey = c.key;
    SnapshotDrawState();
    const TextureStage& stage = state().stages[0];
    if (!c.used) {
      EXPECT_EQ(stage.highDetail, 0u) << c.gpu << c.testHd;
      continue;
    }
    EXPECT_EQ(stage.highDetail, AddressOf(data));
    EXPECT_EQ(stage.highDetailWidth, 256u);
    EXPECT_EQ(stage.highDetailHeight, 256u);
    EXPECT_EQ(stage.highDetailKind, 5u);
    EXPECT_EQ(stage.highDetailLevels, 9u);
    // Using an entry stamps it with the current frame number, set to 500 above.
    EXPECT_EQ(entries[1].lastUsedFrame, 500u);
  }
  gFrameNumber.store(0);
  PageFree(data, 4096);
}
