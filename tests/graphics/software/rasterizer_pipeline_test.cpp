// The pixel pipeline by tables: depth functions, the alpha test on 8-bit values and the depth write
// behind it, blend factors and operations (with results below 0), the colour write mask, culling,
// the clip box, 16-bit targets (their layouts, their widening for blending, the refused formats),
// perspective, specular and fog, and the widescreen squeeze of --test-placement.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "graphics/software/rasterizer.h"
#include "raster_fixture.h"
#include "runtime/host_options.h"
#include "test_platform.h"

namespace {

uint32_t Bits(float x) {
  uint32_t b;
  memcpy(&b, &x, 4);
  return b;
}

// Two triangles over the whole target, one colour (red, green, blue, alpha) at depth z.
void DrawQuad(const DrawState& state, const RasterTarget& target, std::initializer_list<float> colour, float z = 0.5f,
              uint32_t attributeCount = 8) {
  float w = (float)target.width, h = (float)target.height;
  std::vector<float> a(colour);
  a.resize(8, 0.0f);
  ScreenVertex v0 = Vertex(0, 0, z, 1, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
  ScreenVertex v1 = Vertex(w, 0, z, 1, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
  ScreenVertex v2 = Vertex(0, h, z, 1, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
  ScreenVertex v3 = Vertex(w, h, z, 1, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
  DrawTriangleSqueezed(&v0, &state, &v1, &v2, attributeCount, 0, 1);
  DrawTriangleSqueezed(&v1, &state, &v3, &v2, attributeCount, 0, 1);
}

TEST(RasterizerPipeline, DepthFunctionsCompareTheNewValueWithTheStoredOne) {
  // z = 0.5 gives the depth value 8388608.
  const uint32_t newValue = 8388608;
  struct Case {
    uint32_t function;
    uint32_t passLess, passEqual, passGreater;  // new below, equal to, above the stored value
  };
  const Case cases[] = {
      {0x200, 0, 0, 0},
      {0x201, 1, 0, 0},
      {0x202, 0, 1, 0},
      {0x203, 1, 1, 0},
      {0x204, 0, 0, 1},
      {0x205, 1, 0, 1},
      {0x206, 0, 1, 1},
      {0x207, 1, 1, 1},
      {0x300, 1, 1, 1},
  };
  RasterTarget target(2, 2);
  for (const Case& c : cases) {
    const int64_t offsets[] = {1, 0, -1};  // stored above, equal, below
    const uint32_t passes[] = {c.passLess, c.passEqual, c.passGreater};
    for (int k = 0; k < 3; k++) {
      float stored = (float)((int64_t)newValue + offsets[k]);
      target.Fill32(0x11111111);
      target.FillDepth(stored);
      DrawState state = target.State();
      state.depthTest = 1;
      state.depthWrite = 1;
      state.depthFunction = c.function;
      DrawQuad(state, target, {1, 1, 1, 1});
      EXPECT_EQ(target.Pixel32(1, 1), passes[k] ? 0xFFFFFFFFu : 0x11111111u) << std::hex << c.function << " " << k;
      EXPECT_EQ(target.depth[3], passes[k] ? (float)newValue : stored) << std::hex << c.function << " " << k;
    }
  }
  // Depth disabled: no test, and the stored values stay.
  target.Fill32(0);
  target.FillDepth(0.0f);
  DrawState state = target.State();
  state.depthFunction = 0x200;
  DrawQuad(state, target, {1, 1, 1, 1});
  EXPECT_EQ(target.Pixel32(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(target.depth[0], 0.0f);
}

TEST(RasterizerPipeline, AlphaTestComparesEightBitValuesAndGuardsTheDepthWrite) {
  struct Case {
    uint32_t function;
    float alpha, reference;
    bool passes;
  };
  const Case cases[] = {
      {0x200, 1.0f, 0.0f, false},          // never
      {0x207, 0.0f, 1.0f, true},           // always
      {0x202, 0.5f, 128.0f / 255, true},   // 127.5 rounds to 128
      {0x201, 0.5f, 128.0f / 255, false},  // below as floats, equal as bytes
      {0x201, 127.0f / 255, 0.5f, true},   // the reference rounds to 128 too
      {0x204, 129.0f / 255, 0.5f, true},
      {0x206, 0.5f, 0.5f, true},
      {0x205, 0.5f, 0.5f, false},
  };
  RasterTarget target(2, 2);
  for (const Case& c : cases) {
    target.Fill32(0);
    target.FillDepth(16777215.0f);
    DrawState state = target.State();
    state.alphaTest = 1;
    state.alphaFunction = c.function;
    state.alphaReference = c.reference;
    state.depthTest = 1;
    state.depthWrite = 1;
    state.depthFunction = 0x207;
    DrawQuad(state, target, {1, 1, 1, c.alpha}, 0.25f);
    bool expected = c.passes;
    EXPECT_EQ(target.Pixel32(0, 0) != 0, expected) << std::hex << c.function << " " << c.alpha;
    EXPECT_EQ(target.depth[0], expected ? (float)(int)(0.25f * 16777215 + 0.5f) : 16777215.0f)
        << std::hex << c.function << " " << c.alpha;
  }
}

TEST(RasterizerPipeline, BlendFactorsAndOperationsClampToZeroAndOne) {
  struct Case {
    uint32_t source, destination, operation;
    float colour[4];
    uint32_t before, after;
  };
  const Case cases[] = {
      {1, 0, 0x8006, {1, 0.5f, 0, 1}, 0x12345678, 0xFFFF8000},
      {0x302, 0x303, 0x8006, {1, 0, 0, 0.25f}, 0xFF0000FF, 0xCF4000BF},
      {1, 1, 0x8006, {0.75f, 0.75f, 0, 1}, 0xFF808080, 0xFFFFFF80},          // above 1
      {1, 1, 0x800A, {0.2f, 0.2f, 0.2f, 1}, 0xFF808080, 0x00000000},         // source - destination below 0
      {1, 1, 0x800B, {0.2f, 0.2f, 0.2f, 1}, 0xFF808080, 0x004D4D4D},         // destination - source
      {1, 1, 0x800B, {0.9f, 0.9f, 0.9f, 1}, 0x80808080, 0x00000000},         // and below 0
      {1, 1, 0x8007, {0.2f, 0.9f, 0.5f, 1}, 0x80808080, 0x80338080},         // minimum
      {1, 1, 0x8008, {0.2f, 0.9f, 0.5f, 1}, 0x80808080, 0xFF80E680},         // maximum
      {0x306, 0, 0x8006, {1, 1, 1, 1}, 0x40806020, 0x40806020},              // destination colour
      {0x301, 0x300, 0x8006, {0.25f, 0.5f, 1, 0}, 0, 0x00304000},            // s(1 - s)
      {0x308, 1, 0x8006, {0.6f, 0.6f, 0.6f, 0.5f}, 0xC0000000, 0xFF262626},  // saturated alpha
      {0x304, 0x305, 0x8006, {0, 0, 0, 1}, 0x80FFFFFF, 0xC07F7F7F},
      {0x8001, 0, 0x8006, {1, 1, 1, 1}, 0, 0x808040FF},
      {0x8004, 0, 0x8006, {1, 0.5f, 0, 1}, 0, 0x80804000},
      {0, 0x307, 0x8006, {1, 1, 1, 1}, 0x40C0C0C0, 0x302F2F2F},  // d(1 - d)
  };
  RasterTarget target(2, 2);
  for (const Case& c : cases) {
    target.Fill32(c.before);
    DrawState state = target.State();
    state.blending = 1;
    state.sourceBlend = c.source;
    state.destinationBlend = c.destination;
    state.blendEquation = c.operation;
    state.blendColour[0] = 0.5f, state.blendColour[1] = 0.25f, state.blendColour[2] = 1, state.blendColour[3] = 0.5f;
    DrawQuad(state, target, {c.colour[0], c.colour[1], c.colour[2], c.colour[3]});
    EXPECT_EQ(target.Pixel32(1, 0), c.after) << std::hex << c.source << " " << c.destination << " " << c.operation;
  }
}

TEST(RasterizerPipeline, WriteMaskKeepsTheDestinationsChannels) {
  struct Case {
    uint32_t mask;
    bool blending;
    uint32_t after;
  };
  const Case cases[] = {
      {0x01010101, false, 0xFFFFFFFF},
      {0x00010001, false, 0x11FF33FF},
      {0x01000100, true, 0xFF22FF44},
      {0x00000000, false, 0x11223344},
  };
  RasterTarget target(2, 2);
  for (const Case& c : cases) {
    target.Fill32(0x11223344);
    DrawState state = target.State();
    state.colourWriteMask = c.mask;
    state.blending = c.blending;
    state.sourceBlend = 1;
    state.destinationBlend = 0;
    state.blendEquation = 0x8006;
    DrawQuad(state, target, {1, 1, 1, 1});
    EXPECT_EQ(target.Pixel32(0, 1), c.after) << std::hex << c.mask;
  }
}

TEST(RasterizerPipeline, CullingZeroAreaAndTheClipBox) {
  RasterTarget target(8, 8);
  struct Case {
    uint32_t cull;
    bool clockwiseOnScreen;  // (0,0) (8,0) (0,8): positive area
    bool drawn;
  };
  const Case cases[] = {{0, true, true},
                        {0, false, true},
                        {0x900, true, false},
                        {0x900, false, true},
                        {0x901, true, true},
                        {0x901, false, false},
                        {0x404, true, true}};
  for (const Case& c : cases) {
    target.Fill32(0);
    DrawState state = target.State();
    state.renderState128 = c.cull;
    ScreenVertex a = Vertex(0, 0, 0.5f, 1, {1, 1, 1, 1}), b = Vertex(8, 0, 0.5f, 1, {1, 1, 1, 1}),
                 d = Vertex(0, 8, 0.5f, 1, {1, 1, 1, 1});
    if (c.clockwiseOnScreen) {
      RasterizeTriangle(&a, &state, &b, &d, 8, 0, 1);
    } else {
      RasterizeTriangle(&a, &state, &d, &b, 8, 0, 1);
    }
    EXPECT_EQ(target.Pixel32(1, 1) != 0, c.drawn) << std::hex << c.cull << " " << c.clockwiseOnScreen;
  }

  // A line and a point draw nothing.
  target.Fill32(0);
  DrawState state = target.State();
  ScreenVertex a = Vertex(0, 0, 0.5f, 1, {1, 1, 1, 1}), b = Vertex(8, 8, 0.5f, 1, {1, 1, 1, 1}),
               d = Vertex(4, 4, 0.5f, 1, {1, 1, 1, 1});
  RasterizeTriangle(&a, &state, &b, &d, 8, 0, 1);
  RasterizeTriangle(&a, &state, &a, &a, 8, 0, 1);
  for (uint32_t y = 0; y < 8; y++)
    for (uint32_t x = 0; x < 8; x++) ASSERT_EQ(target.Pixel32(x, y), 0u);

  // The clip box keeps [x0, x1) × [y0, y1); a box outside the triangle draws nothing.
  state.viewportRect[0] = 2, state.viewportRect[1] = 3, state.viewportRect[2] = 5, state.viewportRect[3] = 7;
  DrawQuad(state, target, {1, 1, 1, 1});
  for (uint32_t y = 0; y < 8; y++)
    for (uint32_t x = 0; x < 8; x++)
      ASSERT_EQ(target.Pixel32(x, y) != 0, x >= 2 && x < 5 && y >= 3 && y < 7) << x << "," << y;
  target.Fill32(0);
  state.viewportRect[0] = 6, state.viewportRect[1] = 0, state.viewportRect[2] = 8, state.viewportRect[3] = 8;
  ScreenVertex e = Vertex(0, 0, 0.5f, 1, {1, 1, 1, 1}), f = Vertex(4, 0, 0.5f, 1, {1, 1, 1, 1}),
               g = Vertex(0, 4, 0.5f, 1, {1, 1, 1, 1});
  RasterizeTriangle(&e, &state, &f, &g, 8, 0, 1);
  for (uint32_t y = 0; y < 8; y++)
    for (uint32_t x = 0; x < 8; x++) ASSERT_EQ(target.Pixel32(x, y), 0u);
}

TEST(RasterizerPipeline, SixteenBitTargetsKeepTheirOwnLayoutsAndRows) {
  struct Case {
    uint32_t format;
    float colour[4];
    uint16_t stored;
  };
  // Bytes 255, 128, 64 and alpha 255 or 119 in each layout.
  const Case cases[] = {
      {5, {1, 0.5f, 0.25f, 1}, 0xFC08},
      {17, {1, 0.5f, 0.25f, 1}, 0xFC08},
      {2, {1, 0.5f, 0.25f, 1}, 0xFE08},
      {16, {1, 0.5f, 0.25f, 0.4f}, 0x7E08},
      {4, {1, 0.5f, 0.25f, 1}, 0xFF84},
      {29, {1, 0.5f, 0.25f, 0.4667f}, 0x7F84},
  };
  const uint32_t slack = 6;  // bytes after each row that nothing may write
  for (const Case& c : cases) {
    RasterTarget target(3, 2, c.format, slack);
    memset(target.pixels, 0xA5, target.pixelBytes);
    DrawState state = target.State();
    DrawQuad(state, target, {c.colour[0], c.colour[1], c.colour[2], c.colour[3]});
    for (uint32_t y = 0; y < 2; y++) {
      for (uint32_t x = 0; x < 3; x++) EXPECT_EQ(target.Pixel16(x, y), c.stored) << c.format;
      for (uint32_t i = 6; i < target.pitch; i++) EXPECT_EQ(target.pixels[y * target.pitch + i], 0xA5) << c.format;
    }
  }
}

TEST(RasterizerPipeline, SixteenBitDestinationsWidenByBitReplicationForBlending) {
  struct Case {
    uint32_t format;
    uint16_t before, after;
  };
  // Half the destination: white widens to 255 (not 248), so half is 128 in every channel.
  const Case cases[] = {{5, 0xFFFF, 0x8410}, {2, 0xFFFF, 0xC210}, {4, 0xFFFF, 0x8888}};
  for (const Case& c : cases) {
    RasterTarget target(2, 2, c.format);
    for (uint32_t i = 0; i < 4; i++) ((uint16_t*)target.pixels)[i] = c.before;
    DrawState state = target.State();
    state.blending = 1;
    state.sourceBlend = 0;
    state.destinationBlend = 0x8001;
    state.blendEquation = 0x8006;
    for (float& channel : state.blendColour) channel = 0.5f;
    DrawQuad(state, target, {0, 0, 0, 0});
    EXPECT_EQ(target.Pixel16(1, 1), c.after) << c.format;
  }
}

TEST(RasterizerPipeline, TargetsOfOtherFormatsAreRefusedWithOneWarningEach) {
  TakeTestLog();
  for (uint32_t format : {0u, 0x19u, 0x0Bu, 0x0Bu, 0x19u}) {
    RasterTarget target(4, 4, format);
    memset(target.pixels, 0xA5, target.pixelBytes);
    DrawQuad(target.State(), target, {1, 1, 1, 1});
    for (uint32_t i = 0; i < target.pixelBytes; i++) ASSERT_EQ(target.pixels[i], 0xA5) << format;
  }
  std::vector<std::string> log = TakeTestLog();
  for (uint32_t format : {0u, 0x19u, 0x0Bu}) {
    std::string line =
        "WARN render: the software renderer does not draw into targets of format " + std::to_string(format);
    EXPECT_EQ(CountLogLines(log, line), 1u) << line;
  }
}

TEST(RasterizerPipeline, AttributesArePerspectiveCorrectAtThePixelCorner) {
  RasterTarget target(64, 64);
  target.Fill32(0);
  DrawState state = target.State();
  // Red runs from 0 to 1 to 0.5 over vertices at very different depths.
  const float x[3] = {0, 64, 0}, y[3] = {0, 0, 64}, q[3] = {1.0f, 0.1f, 0.5f}, red[3] = {0, 1, 0.5f};
  ScreenVertex v0 = Vertex(x[0], y[0], 0.5f, q[0], {red[0], 0, 0, 1});
  ScreenVertex v1 = Vertex(x[1], y[1], 0.5f, q[1], {red[1], 0, 0, 1});
  ScreenVertex v2 = Vertex(x[2], y[2], 0.5f, q[2], {red[2], 0, 0, 1});
  RasterizeTriangle(&v0, &state, &v1, &v2, 8, 0, 1);
  for (uint32_t py : {1u, 10u, 30u}) {
    for (uint32_t px : {1u, 20u, 31u}) {
      if (px + py >= 64) continue;
      // Weights at the pixel's corner; the attribute over 1/w, divided by the weighted 1/w.
      double b1 = px / 64.0, b2 = py / 64.0, b0 = 1 - b1 - b2;
      double qw = b0 * q[0] + b1 * q[1] + b2 * q[2];
      double r = (b0 * red[0] * q[0] + b1 * red[1] * q[1] + b2 * red[2] * q[2]) / qw;
      int expected = (int)(r * 255 + 0.5);
      int got = (int)(target.Pixel32(px, py) >> 16 & 0xFF);
      EXPECT_NEAR(got, expected, 1) << px << "," << py;
    }
  }
}

TEST(RasterizerPipeline, SpecularAddsAndFogMixesTowardsItsColour) {
  struct Case {
    uint32_t specular, fog;
    float fogFactor;
    uint32_t expected;
  };
  // Diffuse (0.5, 0.5, 0.25, 1), specular (0.25, 0.75, 0), fog colour (1, 0, 0).
  const Case cases[] = {
      {0, 0, 0.5f, 0xFF808040},
      {1, 0, 0.5f, 0xFFBFFF40},
      {0, 1, 0.25f, 0xFFDF2010},  // 0.25 colour + 0.75 fog
      {1, 1, 1.0f, 0xFFBFFF40},
      {0, 1, 2.0f, 0xFF808040},  // factors above 1 are 1
  };
  RasterTarget target(2, 2);
  for (const Case& c : cases) {
    target.Fill32(0);
    DrawState state = target.State();
    state.renderState93 = c.specular;
    state.fog = c.fog;
    state.fogColour[0] = 1;
    DrawQuad(state, target, {0.5f, 0.5f, 0.25f, 1, 0.25f, 0.75f, 0, c.fogFactor});
    EXPECT_EQ(target.Pixel32(1, 1), c.expected) << c.specular << " " << c.fog << " " << c.fogFactor;
  }
}

TEST(RasterizerPipeline, TestPlacementSqueezesTrianglesAndTheClipBox) {
  struct Case {
    uint32_t option, layout;
    float factor;
    uint32_t first, end;  // the columns drawn
  };
  // c = (4/3) / (16/9) = 0.75 over a 640-wide target.
  const Case cases[] = {
      {1, 3, 16.0f / 9, 0, 480},
      {1, 2, 16.0f / 9, 80, 560},
      {1, 4, 16.0f / 9, 160, 640},
      {0, 3, 16.0f / 9, 0, 640},
      {1, 1, 16.0f / 9, 0, 640},
      {1, 3, 0.0f, 0, 640},
  };
  RasterTarget target(640, 2);
  for (const Case& c : cases) {
    gHostOptions.testPlacement = c.option;
    target.Fill32(0);
    DrawState state = target.State();
    state.widescreenSlot = Bits(c.factor);
    state.layoutSlot = c.layout;
    DrawQuad(state, target, {1, 1, 1, 1});
    uint32_t first = 640, end = 0;
    for (uint32_t x = 0; x < 640; x++) {
      if (target.Pixel32(x, 1) == 0) continue;
      if (first == 640) first = x;
      end = x + 1;
    }
    EXPECT_EQ(first, c.first) << c.option << " " << c.layout;
    EXPECT_EQ(end, c.end) << c.option << " " << c.layout;
  }
  gHostOptions.testPlacement = 0;
}

}  // namespace
