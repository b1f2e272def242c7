// Texture stages: every operation of the Xbox numbering with its arguments and modifiers, the
// address modes and filters, cube faces, the smaller levels built for a frame (2 x 2 means, odd
// sizes read against a guard page) and the level each stage takes within its own level count.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/frame_recording.h"
#include "graphics/render_commands.h"
#include "graphics/software/raster_span.h"
#include "graphics/software/rasterizer.h"
#include "graphics/software/stage_levels.h"
#include "graphics/software/texture_stage_ops.h"
#include "raster_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#undef DrawState  // user32's, which would rename ours
#else
#include <sys/mman.h>
#endif

namespace {

void ExpectColour(Float4 got, const float* expected, const char* what, float tolerance = 1e-5f) {
  for (int c = 0; c < 4; c++) EXPECT_NEAR(got[c], expected[c], tolerance) << what << " channel " << c;
}

TEST(TextureStages, OperationsFollowTheXboxNumbering) {
  StageInputs inputs;
  inputs.sources[kSourceDiffuse] = Float4{0.8f, 0.6f, 0.4f, 0.5f};
  inputs.sources[kSourceCurrent] = Float4{0.1f, 0.9f, 0.5f, 0.6f};
  inputs.sources[kSourceTexture] = Float4{0.5f, 0.25f, 1.0f, 0.75f};
  inputs.sources[kSourceFactor] = Float4{0.2f, 0.4f, 0.6f, 0.3f};
  inputs.sources[kSourceSpecular] = Float4{0.3f, 0.3f, 0.3f, 0.0f};
  inputs.sources[kSourceTemporary] = Float4{0.9f, 0.9f, 0.9f, 0.9f};  // must read as 0
  inputs.sources[kSourceNone] = Splat(0.0f);
  const uint32_t D = 0, C = 1, T = 2, F = 3, S = 4, TEMP = 5;
  struct Case {
    const char* name;
    uint32_t op, arg0, arg1, arg2;
    float rgb[3];
  };
  const Case cases[] = {
      {"select 1", 2, 0, T, D, {0.5f, 0.25f, 1.0f}},
      {"select 2", 3, 0, T, D, {0.8f, 0.6f, 0.4f}},
      {"modulate", 4, 0, T, D, {0.4f, 0.15f, 0.4f}},
      {"modulate 2x", 5, 0, T, D, {0.8f, 0.3f, 0.8f}},
      {"modulate 4x", 6, 0, T, D, {1.0f, 0.6f, 1.0f}},
      {"add", 7, 0, T, D, {1.0f, 0.85f, 1.0f}},
      {"add signed", 8, 0, T, D, {0.8f, 0.35f, 0.9f}},
      {"add signed 2x", 9, 0, T, D, {1.0f, 0.7f, 1.0f}},
      {"subtract", 10, 0, T, D, {0.0f, 0.0f, 0.6f}},
      {"add smooth", 11, 0, T, D, {0.9f, 0.7f, 1.0f}},
      {"blend diffuse alpha", 12, 0, T, F, {0.35f, 0.325f, 0.8f}},
      {"blend current alpha", 13, 0, T, F, {0.38f, 0.31f, 0.84f}},
      {"blend texture alpha", 14, 0, T, F, {0.425f, 0.2875f, 0.9f}},
      {"blend factor alpha", 15, 0, T, D, {0.71f, 0.495f, 0.58f}},
      {"blend texture alpha premultiplied", 16, 0, F, D, {0.4f, 0.55f, 0.7f}},
      {"premodulate modulates", 17, 0, T, D, {0.4f, 0.15f, 0.4f}},
      {"modulate alpha add colour", 18, 0, T, F, {0.65f, 0.55f, 1.0f}},
      {"modulate colour add alpha", 19, 0, D, F, {0.66f, 0.74f, 0.74f}},
      {"modulate inverse alpha add colour", 20, 0, T, F, {0.55f, 0.35f, 1.0f}},
      {"modulate inverse colour add alpha", 21, 0, T, F, {0.85f, 1.0f, 0.75f}},
      {"multiply add", 23, S, T, D, {0.7f, 0.45f, 0.7f}},
      {"lerp", 24, F, T, D, {0.74f, 0.46f, 0.76f}},
      {"unknown modulates", 99, 0, T, D, {0.4f, 0.15f, 0.4f}},
      {"complement", 2, 0, T | 0x10, D, {0.5f, 0.75f, 0.0f}},
      {"alpha replicate", 2, 0, T | 0x20, D, {0.75f, 0.75f, 0.75f}},
      {"both modifiers", 2, 0, T | 0x30, D, {0.25f, 0.25f, 0.25f}},
      {"temporary reads 0", 2, 0, TEMP, D, {0.0f, 0.0f, 0.0f}},
      {"current", 2, 0, C, D, {0.1f, 0.9f, 0.5f}},
      {"specular", 2, 0, S, D, {0.3f, 0.3f, 0.3f}},
  };
  for (const Case& c : cases) {
    // The alpha takes texture × diffuse alpha throughout.
    Float4 got;
    ApplyTextureStage(&inputs, c.op, c.arg0, c.arg1, c.arg2, 4, 0, T, D, &got);
    const float expected[4] = {c.rgb[0], c.rgb[1], c.rgb[2], 0.375f};
    ExpectColour(got, expected, c.name);
  }
  // The dot product fills alpha too: 4 × ((0)(-0.3) + (-0.25)(-0.1) + (0.5)(0.1)).
  const float dot[4] = {0.3f, 0.3f, 0.3f, 0.3f};
  Float4 product;
  ApplyTextureStage(&inputs, 22, 0, T, F, 2, 0, D, 0, &product);
  ExpectColour(product, dot, "dot product");
  // Alpha operations see the arguments' alphas.
  const float alphaCases[][2] = {{2, 0.25f}, {7, 1.0f}, {10, 0.25f}, {14, 0.75f * 0.75f + 0.3f * 0.25f}};
  for (const auto& a : alphaCases) {
    uint32_t arg1 = a[0] == 2 ? (T | 0x10) : T;
    Float4 got;
    ApplyTextureStage(&inputs, 2, 0, T, D, (uint32_t)a[0], 0, arg1, a[0] == 14 ? F : D, &got);
    EXPECT_NEAR(got[3], a[1], 1e-5f) << "alpha op " << a[0];
  }
}

// A sampler over a picture of the given texels, as the rasterizer prepares one.
StageSampler Sampler(const uint32_t* texels, int32_t w, int32_t h, uint32_t u, uint32_t v, uint32_t filtered) {
  StageSampler s;
  memset(&s, 0, sizeof s);
  s.texels = texels, s.width = w, s.height = h, s.scaleU = (float)w, s.scaleV = (float)h;
  s.addressU = u, s.addressV = v, s.filtered = filtered, s.present = 1;
  s.border = UnpackArgb(0xFF00FF00);
  s.wrapMaskU = (w & (w - 1)) == 0 ? w - 1 : -1;
  s.wrapMaskV = (h & (h - 1)) == 0 ? h - 1 : -1;
  return s;
}

Float4 Sampled(const StageSampler* sampler, float s, float t, float r) {
  Float4 texel;
  SampleStage(sampler, s, t, r, &texel);
  return texel;
}

TEST(TextureStages, AddressModesAndFilters) {
  // Red 0, 64, 128, 192 along u; two equal rows.
  uint32_t texels[8];
  for (int i = 0; i < 8; i++) texels[i] = 0xFF000000u | (uint32_t)(64 * (i % 4)) << 16;
  struct Case {
    uint32_t mode, filtered;
    float u;
    int red;  // -1 the border colour
  };
  const Case cases[] = {
      {1, 0, 1.125f, 0},
      {2, 0, 1.125f, 192},
      {3, 0, 1.125f, 192},
      {5, 0, 1.125f, 192},
      {4, 0, 1.125f, -1},
      {1, 0, -0.125f, 192},
      {2, 0, -0.125f, 0},
      {3, 0, -0.125f, 0},
      {4, 0, -0.125f, -1},
      {1, 0, 2.625f, 128},
      {2, 0, 1.625f, 64},
      {1, 1, 0.25f, 32},
      {1, 1, 0.0f, 96},
      {3, 1, 0.0f, 0},
      {2, 1, 0.0f, 0},
      {3, 1, 1.0f, 192},
      {1, 1, 1.0f, 96},
      {1, 1, 0.3125f, 48},
  };
  for (const Case& c : cases) {
    StageSampler s = Sampler(texels, 4, 2, c.mode, 3, c.filtered);
    Float4 got = Sampled(&s, c.u, 0.5f, 0);
    if (c.red < 0) {
      EXPECT_FLOAT_EQ(got[1], 1.0f) << c.mode << " " << c.u;
      EXPECT_FLOAT_EQ(got[0], 0.0f) << c.mode << " " << c.u;
    } else {
      EXPECT_NEAR(got[0] * 255, c.red, 1e-3) << c.mode << " " << c.filtered << " " << c.u;
    }
  }
  // The same picture on v: wrap and mirror over a power of two and not.
  uint32_t column[3] = {0xFF000000, 0xFF400000, 0xFF800000};
  StageSampler wrap = Sampler(column, 1, 3, 3, 1, 0);
  EXPECT_NEAR(Sampled(&wrap, 0.5f, 1.5f, 0)[0] * 255, 64, 1e-3);  // row 4 wraps to 1
  StageSampler mirror = Sampler(column, 1, 3, 3, 2, 0);
  EXPECT_NEAR(Sampled(&mirror, 0.5f, 1.5f, 0)[0] * 255, 64, 1e-3);   // row 4 mirrors to 1
  EXPECT_NEAR(Sampled(&mirror, 0.5f, 1.1f, 0)[0] * 255, 128, 1e-3);  // row 3 mirrors to 2
}

TEST(TextureStages, CubeMapsPickTheFaceOfTheLargestCoordinate) {
  uint32_t faces[6];
  for (uint32_t f = 0; f < 6; f++) faces[f] = 0xFF000000u | (f * 40) << 16;
  StageSampler s = Sampler(faces, 1, 1, 1, 1, 0);
  s.cube = 1;
  s.faceStride = 1;
  struct Case {
    float x, y, z;
    uint32_t face;
  };
  const Case cases[] = {{1, 0.2f, -0.3f, 0},
                        {-2, 1, 1, 1},
                        {0.1f, 0.9f, 0.2f, 2},
                        {-0.1f, -1, 0.5f, 3},
                        {0.3f, 0.2f, 0.7f, 4},
                        {0.3f, -0.2f, -0.7f, 5}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Sampled(&s, c.x, c.y, c.z)[0] * 255, c.face * 40, 1e-3) << c.x << "," << c.y << "," << c.z;
  }
}

// Pictures that end at a page the process may not read, so a read past the last texel stops the test.
struct GuardedPicture {
  uint8_t* block;
  uint32_t blockBytes;
  uint32_t* texels;
  GuardedPicture(uint32_t w, uint32_t h) {
    uint32_t bytes = w * h * 4, pages = (bytes + 4095) / 4096;
    blockBytes = (pages + 1) * 4096;
#if defined(_WIN32)
    block = (uint8_t*)VirtualAlloc(nullptr, blockBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    DWORD old;
    VirtualProtect(block + pages * 4096, 4096, PAGE_NOACCESS, &old);
#else
    block = (uint8_t*)mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    mprotect(block + pages * 4096, 4096, PROT_NONE);
#endif
    texels = (uint32_t*)(block + pages * 4096 - bytes);
  }
  ~GuardedPicture() {
#if defined(_WIN32)
    VirtualFree(block, 0, MEM_RELEASE);
#else
    munmap(block, blockBytes);
#endif
  }
};

TextureStage PictureStage(const uint32_t* texels, uint32_t w, uint32_t h, uint32_t levels, uint32_t key) {
  TextureStage stage;
  memset(&stage, 0, sizeof stage);
  stage.texture = 1;
  stage.picture = AddressOf(texels);
  stage.width = w, stage.height = h, stage.levels = levels, stage.key = key;
  stage.addressU = stage.addressV = 1;
  stage.colourOp = 2, stage.colourArg1 = 2;
  stage.alphaOp = 2, stage.alphaArg1 = 2;
  return stage;
}

TEST(TextureStages, SmallerLevelsAreTwoByTwoMeansThatStayInsideThePicture) {
  ResetStageLevels();
  struct Case {
    uint32_t width, height, levels;
  };
  const Case cases[] = {{5, 3, 4}, {1, 7, 5}, {64, 64, 7}, {6, 1, 9}};
  for (const Case& c : cases) {
    // Columns alternate 0 and 0xFC in red, rows alternate 0 and 0x80 in blue; alpha is constant.
    GuardedPicture picture(c.width, c.height);
    for (uint32_t y = 0; y < c.height; y++)
      for (uint32_t x = 0; x < c.width; x++)
        picture.texels[y * c.width + x] = 0x40000000u | (x % 2 ? 0xFC0000u : 0) | (y % 2 ? 0x80u : 0);
    TextureStage stage = PictureStage(picture.texels, c.width, c.height, c.levels, 7);
    PrepareStageLevels(&stage);
    const StageLevelChain* chain = FindStageLevels(&stage);
    ASSERT_NE(chain, nullptr) << c.width << "x" << c.height;
    uint32_t side = std::max(c.width, c.height), expectedCount = 1;
    while (side > 1 && expectedCount < c.levels) side /= 2, expectedCount++;
    EXPECT_EQ(chain->levelCount, expectedCount);
    uint32_t w = c.width, h = c.height;
    for (uint32_t level = 1; level < chain->levelCount; level++) {
      bool pairsU = w >= 2, pairsV = h >= 2;  // this level's block had two columns, two rows
      w = std::max(1u, w / 2), h = std::max(1u, h / 2);
      ASSERT_EQ(chain->levelWidth[level], w);
      ASSERT_EQ(chain->levelHeight[level], h);
      uint32_t texel = chain->levels[level][0];
      EXPECT_EQ(texel >> 24, 0x40u);
      if (level == 1) {
        // A pair of 0 and 0xFC gives 0x7E; a column of one texel keeps 0.
        EXPECT_EQ(texel >> 16 & 0xFF, pairsU ? 0x7Eu : 0u) << c.width << "x" << c.height;
        EXPECT_EQ(texel & 0xFF, pairsV ? 0x40u : 0u) << c.width << "x" << c.height;
      }
    }
    ResetStageLevels();
  }
}

// One CmdDrawState in a frame of its own, for the frame's preparation.
struct OneStateFrame {
  RecordedFrame frame;
  std::vector<uint8_t> storage;
  explicit OneStateFrame(const DrawState& state) {
    memset(&frame, 0, sizeof frame);
    storage.resize(RenderCommandEntrySize(sizeof(CmdDrawStatePayload)));
    RenderCommand* command = (RenderCommand*)storage.data();
    command->kind = kCmdDrawState;
    command->size = (uint32_t)storage.size();
    CmdDrawStatePayload* payload = (CmdDrawStatePayload*)(command + 1);
    payload->state = state;
    payload->attributeCount = 16;
    frame.commands = storage.data();
    frame.used = (uint32_t)storage.size();
  }
};

TEST(TextureStages, EachStageTakesTheLevelWithinItsOwnLevelCount) {
  ResetStageLevels();
  // Stage 0: 64 × 64 with 7 levels, red 0 and 0xFF in alternate columns, so every smaller level is
  // 0x80. Stage 1: 8 × 8 with 2 levels, blue alternating the same way.
  GuardedPicture first(64, 64), second(8, 8);
  for (uint32_t i = 0; i < 64 * 64; i++) first.texels[i] = 0xFF000000u | (i % 2 ? 0xFF0000u : 0);
  for (uint32_t i = 0; i < 8 * 8; i++) second.texels[i] = 0xFF000000u | (i % 2 ? 0xFFu : 0);
  RasterTarget target(4, 4);
  DrawState state = target.State();
  state.activeStages = 2;
  state.stages[0] = PictureStage(first.texels, 64, 64, 7, 1);
  state.stages[1] = PictureStage(second.texels, 8, 8, 2, 2);
  state.stages[1].colourOp = 7;  // current + texture
  state.stages[1].colourArg1 = 1;
  state.stages[1].colourArg2 = 2;

  // A 4 × 4 quad over the whole of both textures: 256 texels a pixel, level 4 by stage 0.
  auto draw = [&]() {
    target.Fill32(0);
    ScreenVertex a = Vertex(0, 0, 0.5f, 1, {1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
    ScreenVertex b = Vertex(4, 0, 0.5f, 1, {1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1});
    ScreenVertex c = Vertex(0, 4, 0.5f, 1, {1, 1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
    ScreenVertex d = Vertex(4, 4, 0.5f, 1, {1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1});
    RasterizeTriangle(&a, &state, &b, &c, 16, 0, 1);
    RasterizeTriangle(&b, &state, &d, &c, 16, 0, 1);
  };
  OneStateFrame frame(state);
  PrepareFrameStagePictures(&frame.frame);
  draw();
  for (uint32_t y = 0; y < 4; y++) {
    for (uint32_t x = 0; x < 4; x++) {
      // Stage 0 at a smaller level, stage 1 at its last one: both means of 0 and 0xFF.
      EXPECT_EQ(target.Pixel32(x, y) & 0xFF0000, 0x800000u) << x << "," << y;
      EXPECT_EQ(target.Pixel32(x, y) & 0xFF, 0x80u) << x << "," << y;
    }
  }
  // Without the frame's preparation there are no smaller levels: level 0 of both.
  ResetStageLevels();
  draw();
  uint32_t pixel = target.Pixel32(1, 1);
  EXPECT_TRUE((pixel & 0xFF0000) == 0 || (pixel & 0xFF0000) == 0xFF0000) << std::hex << pixel;
  EXPECT_TRUE((pixel & 0xFF) == 0 || (pixel & 0xFF) == 0xFF) << std::hex << pixel;
}

TEST(TextureStages, TexturedSpansAgreeWithTheGeneralPipeline) {
  // The modulated spans (a pixel or four at a time) and the general pipeline must give the same
  // pixels and depths: the same triangle drawn with modulate (the special case) and with multiply-add
  // of (the temporary, which reads 0, texture, diffuse) through the table, blended and depth-tested
  // or not, over a target and depth buffer that both start from the same pattern.
  const uint32_t size = 32;
  uint32_t* low = (uint32_t*)PageAlloc(size * size * 4);
  for (uint32_t i = 0; i < size * size; i++) low[i] = 0x80000000u | (i * 2654435761u >> 8 & 0xFFFFFF);
  low[5] = 0x00FFFFFF, low[6] = 0xFF000000;
  // Both lane widths where the processor runs AVX2 (elsewhere both runs take the four lanes).
  for (uint32_t variant = 0; variant < 64; variant++) {
    uint32_t filtered = variant & 1, address = variant & 2 ? 3 : 1, blended = variant >> 2 & 1,
             depth = variant >> 3 & 1;
    SetRasterWideLanes((variant >> 4 & 1) != 0);
    RasterTarget special(41, 40), general(41, 40);
    for (uint32_t i = 0; i < 41 * 40; i++) {
      uint32_t pattern = i * 0x9E3779B9u;
      ((uint32_t*)special.pixels)[i] = ((uint32_t*)general.pixels)[i] = pattern;
      special.depth[i] = general.depth[i] = (float)(pattern >> 8);
    }
    DrawState a = special.State(), b = general.State();
    a.activeStages = b.activeStages = 1;
    a.stages[0] = PictureStage(low, size, size, 1, 3);
    a.stages[0].filtered = filtered;
    a.stages[0].addressU = a.stages[0].addressV = address;
    a.stages[0].colourOp = a.stages[0].alphaOp = 4;
    a.stages[0].colourArg1 = a.stages[0].alphaArg1 = 2;
    a.stages[0].colourArg2 = a.stages[0].alphaArg2 = 0;
    a.blending = b.blending = blended;
    a.sourceBlend = b.sourceBlend = 0x302;
    a.destinationBlend = b.destinationBlend = 0x303;
    a.blendEquation = b.blendEquation = 0x8006;
    a.depthTest = b.depthTest = depth;
    a.depthWrite = b.depthWrite = depth;
    // Depth-tested runs take every function in turn (the lanes compare two of them by a shortcut);
    // the second 32 turn them by four, so that less-or-equal meets bilinear both blended and not
    // (the lanes' own copy for that usual state).
    uint32_t function = depth ? 0x200 + (variant * 3 + (variant >> 5) * 4) % 8 : 0x203;
    a.depthFunction = b.depthFunction = function;
    b.stages[0] = a.stages[0];
    b.stages[0].colourOp = b.stages[0].alphaOp = 23;
    b.stages[0].colourArg0 = b.stages[0].alphaArg0 = 5;
    ScreenVertex v0 = Vertex(1.3f, 2.1f, 0.1f, 1.0f, {1, 0.5f, 0.25f, 1, 0, 0, 0, 1, -0.3f, -0.2f});
    ScreenVertex v1 = Vertex(40.7f, 5.2f, 0.9f, 0.25f, {0.2f, 1, 1, 0.5f, 0, 0, 0, 1, 1.7f, 0.1f});
    ScreenVertex v2 = Vertex(9.9f, 39.0f, 0.5f, 0.6f, {0.5f, 0.5f, 1, 1, 0, 0, 0, 1, 0.4f, 1.9f});
    if (depth) {
      // The top rows first get the triangle's own depths, so the test meets equal values there and
      // the stored pattern's larger and smaller ones below.
      // Black there, so whatever the test lets through shows.
      DrawState first = a, second = b;
      first.depthFunction = second.depthFunction = 0x207;
      first.viewportRect[3] = second.viewportRect[3] = 20;
      first.blending = second.blending = 0;
      ScreenVertex black[3] = {v0, v1, v2};
      for (ScreenVertex& v : black) v.values[4] = v.values[5] = v.values[6] = 0;
      RasterizeTriangle(&black[0], &first, &black[1], &black[2], 12, 0, 1);
      RasterizeTriangle(&black[0], &second, &black[1], &black[2], 12, 0, 1);
    }
    std::vector<uint32_t> before((uint32_t*)special.pixels, (uint32_t*)special.pixels + 41 * 40);
    RasterizeTriangle(&v0, &a, &v1, &v2, 12, 0, 1);
    RasterizeTriangle(&v0, &b, &v1, &v2, 12, 0, 1);
    uint32_t changedAbove = 0, changedBelow = 0;
    for (uint32_t i = 0; i < 41 * 40; i++) {
      ASSERT_EQ(((uint32_t*)special.pixels)[i], ((uint32_t*)general.pixels)[i]) << variant << " at " << i;
      ASSERT_EQ(special.depth[i], general.depth[i]) << variant << " at " << i;
      uint32_t changed = ((uint32_t*)special.pixels)[i] != before[i];
      (i / 41 < 20 ? changedAbove : changedBelow) += changed;
    }
    // Each function draws where it should: on the equal depths above, on the pattern below.
    if (depth) {
      bool onEqual = function == 0x202 || function == 0x203 || function == 0x206 || function == 0x207;
      bool onPattern = function != 0x200 && function != 0x202;
      EXPECT_EQ(changedAbove > 50, onEqual) << variant << " " << std::hex << function;
      EXPECT_EQ(changedBelow > 50, onPattern) << variant << " " << std::hex << function;
    } else {
      EXPECT_GT(changedAbove + changedBelow, 400u) << variant;
    }
  }
  SetRasterWideLanes(true);
  PageFree(low, size * size * 4);
}

TEST(TextureStages, TexturedSpansEndAtTheLastPixelOfTheTargetAndTheDepthBuffer) {
  // The lane routines draw a row's last few pixels with the lanes past its end masked off: with the
  // target and its depth buffer both ending where a page the process may not touch begins, a lane
  // that read or wrote past the last pixel stops the test. 13 wide: neither four nor eight divides it.
  const uint32_t width = 13, height = 5, side = 16;
  GuardedPicture texture(side, side), target(width, height), depth(width, height);
  for (uint32_t i = 0; i < side * side; i++) texture.texels[i] = 0xC0000000u | (i * 2654435761u >> 8 & 0xFFFFFF);
  for (uint32_t variant = 0; variant < 8; variant++) {
    uint32_t blended = variant & 1, depthTested = variant >> 1 & 1;
    SetRasterWideLanes((variant >> 2 & 1) != 0);
    for (uint32_t i = 0; i < width * height; i++) target.texels[i] = 0xFF204060u, ((float*)depth.texels)[i] = 1e7f;
    DrawState state;
    memset(&state, 0, sizeof state);
    state.targetData = AddressOf(target.texels);
    state.targetPitch = width * 4, state.targetWidth = width, state.targetHeight = height, state.targetFormat = 18;
    state.depthBuffer = AddressOf(depth.texels);
    state.viewportRect[2] = (int32_t)width, state.viewportRect[3] = (int32_t)height;
    state.colourWriteMask = 0x01010101;
    state.activeStages = 1;
    state.stages[0] = PictureStage(texture.texels, side, side, 1, 9);
    state.stages[0].filtered = 1;
    state.stages[0].colourOp = state.stages[0].alphaOp = 4;
    state.stages[0].colourArg1 = state.stages[0].alphaArg1 = 2;
    state.stages[0].colourArg2 = state.stages[0].alphaArg2 = 0;
    state.blending = blended, state.sourceBlend = 0x302, state.destinationBlend = 0x303, state.blendEquation = 0x8006;
    state.depthTest = state.depthWrite = depthTested, state.depthFunction = 0x203;
    ScreenVertex a = Vertex(0, 0, 0.25f, 1, {1, 1, 1, 1, 0, 0, 0, 1, 0, 0});
    ScreenVertex b = Vertex(width, 0, 0.25f, 1, {1, 1, 1, 1, 0, 0, 0, 1, 1, 0});
    ScreenVertex c = Vertex(0, height, 0.25f, 1, {1, 1, 1, 1, 0, 0, 0, 1, 0, 1});
    ScreenVertex d = Vertex(width, height, 0.25f, 1, {1, 1, 1, 1, 0, 0, 0, 1, 1, 1});
    RasterizeTriangle(&a, &state, &b, &c, 12, 0, 1);
    RasterizeTriangle(&b, &state, &d, &c, 12, 0, 1);
    // Every pixel drawn, the last row's last one too, and its depth stored when depth is on.
    for (uint32_t i = 0; i < width * height; i++) {
      ASSERT_NE(target.texels[i], 0xFF204060u) << variant << " at " << i;
      if (depthTested) ASSERT_EQ(((float*)depth.texels)[i], (float)(int32_t)(0.25f * 16777215.0f + 0.5f)) << i;
    }
  }
  SetRasterWideLanes(true);
}

TEST(TextureStages, TexturedSpansAgreeWithTheGeneralPipelineOnRandomTriangles) {
  // The same agreement over many random triangles and states: textures of sizes that wrap or only
  // clamp, texture coordinates far beyond a float's fraction or not numbers, q near or below 0,
  // colours outside 0..1, stored depths that are not numbers, and rows whose ends leave every number
  // of lanes. Each is drawn by eight lanes, four lanes and the general pipeline, and with a partial
  // write mask by the pixel-at-a-time spans and the general pipeline: all bit for bit alike.
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  auto uniform = [&next](float low, float high) { return low + (high - low) * (float)(next() & 0xFFFF) / 65535.0f; };
  const uint32_t width = 61, height = 37;
  struct Size {
    uint32_t w, h;
  };
  const Size sizes[] = {{1, 1}, {2, 2}, {8, 8}, {16, 4}, {5, 7}, {3, 16}, {32, 32}};
  const float nan = __builtin_nanf("");
  // Eight lanes, four lanes, the general pipeline; then the partial mask in one pixel at a time and general.
  enum : uint32_t { kWide, kNarrow, kGeneral, kMasked, kMaskedGeneral, kWays };
  for (uint32_t iteration = 0; iteration < 1500; iteration++) {
    Size size = sizes[next() % 7];
    GuardedPicture texture(size.w, size.h);
    for (uint32_t i = 0; i < size.w * size.h; i++) texture.texels[i] = next() * 2654435761u;
    std::vector<uint32_t> pixels(width * height);
    std::vector<float> depths(width * height);
    bool anyDepth = next() % 4 == 0;
    for (uint32_t i = 0; i < width * height; i++) {
      pixels[i] = next() * 0x9E3779B9u;
      float whole = anyDepth ? (float)(next() & 0xFFFFFF) : (float)(int32_t)(uniform(0, 1) * 16777215.0f + 0.5f);
      depths[i] = next() % 8 == 0 ? nan : whole;
    }
    DrawState state;
    memset(&state, 0, sizeof state);
    state.activeStages = 1;
    state.stages[0] = PictureStage(texture.texels, size.w, size.h, 1, 3 + iteration);
    state.stages[0].filtered = next() & 1;
    state.stages[0].addressU = next() & 1 ? 1 : 3;
    state.stages[0].addressV = next() & 1 ? 1 : 3;
    state.stages[0].colourOp = state.stages[0].alphaOp = 4;
    state.stages[0].colourArg1 = state.stages[0].alphaArg1 = 2;
    state.stages[0].colourArg2 = state.stages[0].alphaArg2 = 0;
    state.blending = next() & 1, state.sourceBlend = 0x302, state.destinationBlend = 0x303;
    state.blendEquation = 0x8006;
    state.depthTest = next() & 1, state.depthWrite = next() & 1, state.depthFunction = 0x200 + next() % 8;
    ScreenVertex v[3];
    for (ScreenVertex& vertex : v) {
      uint32_t kind = next() % 6;
      float q = kind == 5 ? uniform(-0.5f, 0.5f) : uniform(0.1f, 2.0f);
      float range = kind == 4 ? 3e6f : (kind == 3 ? 40.0f : 4.0f);
      float s = kind == 2 ? nan : uniform(-range, range), t = uniform(-range, range);
      float alpha = kind == 1 ? nan : uniform(0, 1);
      vertex = Vertex(uniform(-10, width + 10),
                      uniform(-10, height + 10),
                      uniform(-0.2f, 1.2f),
                      q,
                      {uniform(-0.1f, 1.2f), uniform(0, 1), uniform(0, 1), alpha, 0, 0, 0, 1, s, t});
    }
    RasterTarget wide(width, height), narrow(width, height), general(width, height), masked(width, height),
        maskedGeneral(width, height);
    RasterTarget* targets[kWays] = {&wide, &narrow, &general, &masked, &maskedGeneral};
    for (uint32_t way = 0; way < kWays; way++) {
      RasterTarget& target = *targets[way];
      memcpy(target.pixels, pixels.data(), width * height * 4);
      memcpy(target.depth, depths.data(), width * height * 4);
      DrawState drawn = state;
      drawn.targetData = AddressOf(target.pixels), drawn.depthBuffer = AddressOf(target.depth);
      drawn.targetPitch = target.pitch, drawn.targetWidth = width, drawn.targetHeight = height;
      drawn.targetFormat = 18;
      drawn.viewportRect[2] = (int32_t)width, drawn.viewportRect[3] = (int32_t)height;
      drawn.colourWriteMask = way >= kMasked ? 0x01000101 : 0x01010101;
      if (way == kGeneral || way == kMaskedGeneral) {
        // Multiply-add of the temporary (0), texture and diffuse: the modulation through the table.
        drawn.stages[0].colourOp = drawn.stages[0].alphaOp = 23;
        drawn.stages[0].colourArg0 = drawn.stages[0].alphaArg0 = 5;
      }
      SetRasterWideLanes(way == kWide);
      RasterizeTriangle(&v[0], &drawn, &v[1], &v[2], 12, 0, 1);
    }
    SetRasterWideLanes(true);
    const uint32_t pairs[3][2] = {{kWide, kGeneral}, {kNarrow, kGeneral}, {kMasked, kMaskedGeneral}};
    for (const uint32_t* pair : pairs) {
      const RasterTarget& a = *targets[pair[0]];
      const RasterTarget& b = *targets[pair[1]];
      for (uint32_t i = 0; i < width * height; i++) {
        // Depths compare as bits: a stored not-a-number stays where nothing passed.
        ASSERT_TRUE(((uint32_t*)a.pixels)[i] == ((uint32_t*)b.pixels)[i] && memcmp(a.depth + i, b.depth + i, 4) == 0)
            << "triangle " << iteration << ", way " << pair[0] << ", pixel " << i % width << "," << i / width
            << std::hex << ": " << ((uint32_t*)a.pixels)[i] << " against " << ((uint32_t*)b.pixels)[i] << std::dec
            << ", depth " << a.depth[i] << " against " << b.depth[i] << " (stored " << depths[i] << ")";
      }
    }
  }
}

}  // namespace
