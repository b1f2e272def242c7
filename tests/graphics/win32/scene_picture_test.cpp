// The test title's scenes (title/raster_scenes.h) in the host under Wine: the probes the title reads
// back from what it drew, the host's --dump frames beside the same passes drawn by Wine's Direct3D 9
// in the same run (pre-transformed ones as they are, the fixed-function ones through its own
// transforms and vertex fog), and the hand-worked probes beside Direct3D 9's picture too. Both sample
// at whole screen coordinates. Coverage must match but for ties (a sample point on an edge, an alpha
// at the test's reference, two depths alike), colours within 2 steps of 8 bits; the 16-bit images
// within one step of their own bits.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "d3d9_reference.h"
#include "picture_comparison.h"
#include "raster_scenes.h"
#include "title_run.h"
#include "xbox_d3d9_states.h"
// After the tests' headers: windows.h's macros would rename their names.
#include <d3d9.h>

namespace {

constexpr uint32_t kWidth = KW_SCENE_WIDTH, kHeight = KW_SCENE_HEIGHT;

struct ScreenVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE
  float x, y, z, rhw;
  uint32_t diffuse;
};
static_assert(sizeof(ScreenVertex) == 20);
struct NormalVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL
  float x, y, z, nx, ny, nz;
};
static_assert(sizeof(NormalVertex) == 24);
struct SpaceVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
  float x, y, z;
  uint32_t diffuse;
};
static_assert(sizeof(SpaceVertex) == 16);

ReferenceTransform Identity(uint32_t transform) {
  ReferenceTransform t = {transform, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  return t;
}

ReferenceLight Light() {
  ReferenceLight light = {};
  light.index = 0;
  light.enabled = 1;
  light.type = D3DLIGHT_DIRECTIONAL;
  memcpy(light.diffuse, kSceneLightDiffuse, sizeof light.diffuse);
  memcpy(light.ambient, kSceneLightAmbient, sizeof light.ambient);
  memcpy(light.direction, kSceneLightDirection, sizeof light.direction);
  light.attenuation[0] = 1;
  return light;
}

ReferenceMaterial Material() {
  ReferenceMaterial material = {};
  memcpy(material.diffuse, kSceneMaterialDiffuse, sizeof material.diffuse);
  memcpy(material.ambient, kSceneMaterialAmbient, sizeof material.ambient);
  memcpy(material.emissive, kSceneMaterialEmissive, sizeof material.emissive);
  return material;
}

ReferenceScene ReferenceOf(const SceneImage& image) {
  ReferenceScene scene;
  scene.width = kWidth;
  scene.height = kHeight;
  scene.clearColour = image.background;
  scene.depthBuffer = 1;
  scene.clearDepth = 1.0f;
  for (uint32_t p = image.firstPass; p < image.firstPass + image.passCount; p++) {
    const ScenePass& pass = kScenePasses[p];
    ReferenceDraw draw;
    draw.renderStates = {
        {0, D3DRS_LIGHTING, pass.fixedFunction == 2},
        {0, D3DRS_COLORVERTEX, FALSE},
        {0, D3DRS_AMBIENT, KW_SCENE_AMBIENT},
        {0, D3DRS_NORMALIZENORMALS, FALSE},
    };
    AppendPassStates(pass, &draw.renderStates);
    draw.renderStates.insert(draw.renderStates.end(),
                             {
                                 {0, D3DRS_SPECULARENABLE, FALSE},
                                 {0, D3DRS_FOGENABLE, pass.fixedFunction == 1},
                                 {0, D3DRS_FOGCOLOR, KW_SCENE_FOG_COLOUR},
                                 {0, D3DRS_FOGTABLEMODE, D3DFOG_NONE},
                                 {0, D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
                                 {0, D3DRS_RANGEFOGENABLE, FALSE},
                                 {0, D3DRS_FOGSTART, ReferenceFloat(KW_SCENE_FOG_START)},
                                 {0, D3DRS_FOGEND, ReferenceFloat(KW_SCENE_FOG_END)},
                             });
    draw.stageStates = {
        {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
        {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
        {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    };
    draw.primitive = D3DPT_TRIANGLELIST;
    draw.primitiveCount = pass.count / 3;
    if (pass.fixedFunction == 2) {
      std::vector<NormalVertex> vertices;
      for (uint32_t v = 0; v < pass.count; v++) {
        const SceneVertex& in = pass.vertices[v];
        vertices.push_back({in.x / (kWidth / 2.0f) - 1, 1 - in.y / (kHeight / 2.0f), in.z, in.nx, in.ny, in.nz});
      }
      draw.transforms = {Identity(D3DTS_WORLD), Identity(D3DTS_VIEW), Identity(D3DTS_PROJECTION)};
      draw.lights = {Light()};
      draw.hasMaterial = 1;
      draw.material = Material();
      draw.fvf = D3DFVF_XYZ | D3DFVF_NORMAL;
      draw.stride = sizeof(NormalVertex);
      draw.vertices = ReferenceVertexBytes(vertices.data(), vertices.size());
    } else if (pass.fixedFunction) {
      // Pixels into clip space here, and back through Direct3D 9's own viewport.
      std::vector<SpaceVertex> vertices;
      for (uint32_t v = 0; v < pass.count; v++) {
        const SceneVertex& in = pass.vertices[v];
        vertices.push_back({in.x / (kWidth / 2.0f) - 1, 1 - in.y / (kHeight / 2.0f), in.z, in.colour});
      }
      draw.transforms = {Identity(D3DTS_WORLD), Identity(D3DTS_VIEW), Identity(D3DTS_PROJECTION)};
      draw.fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
      draw.stride = sizeof(SpaceVertex);
      draw.vertices = ReferenceVertexBytes(vertices.data(), vertices.size());
    } else {
      std::vector<ScreenVertex> vertices;
      for (uint32_t v = 0; v < pass.count; v++) {
        const SceneVertex& in = pass.vertices[v];
        vertices.push_back({in.x, in.y, in.z, in.rhw, in.colour});
      }
      draw.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
      draw.stride = sizeof(ScreenVertex);
      draw.vertices = ReferenceVertexBytes(vertices.data(), vertices.size());
    }
    scene.draws.push_back(draw);
  }
  return scene;
}

// Barycentric weights of (x, y) in the triangle; false for a degenerate one.
bool Weights(const SceneVertex* t, double x, double y, double w[3]) {
  double d =
      ((double)t[1].y - t[2].y) * ((double)t[0].x - t[2].x) + ((double)t[2].x - t[1].x) * ((double)t[0].y - t[2].y);
  if (d == 0) return false;
  w[0] = (((double)t[1].y - t[2].y) * (x - t[2].x) + ((double)t[2].x - t[1].x) * (y - t[2].y)) / d;
  w[1] = (((double)t[2].y - t[0].y) * (x - t[2].x) + ((double)t[0].x - t[2].x) * (y - t[2].y)) / d;
  w[2] = 1 - w[0] - w[1];
  return true;
}

double Distance(const SceneVertex& a, const SceneVertex& b, double x, double y) {
  double dx = (double)b.x - a.x, dy = (double)b.y - a.y, length = hypot(dx, dy);
  if (length == 0) return hypot(x - a.x, y - a.y);
  double along = std::min(std::max(((x - a.x) * dx + (y - a.y) * dy) / (length * length), 0.0), 1.0);
  return hypot(x - (a.x + along * dx), y - (a.y + along * dy));
}

// Where Direct3D 9 and the host may each decide either way: a sample point within a hundredth of a
// pixel of an edge, an interpolated alpha within a step of the test's reference, or two
// depth-tested triangles within a thousandth of each other.
bool Tie(const SceneImage& image, double x, double y) {
  std::vector<double> depths;
  for (uint32_t p = image.firstPass; p < image.firstPass + image.passCount; p++) {
    const ScenePass& pass = kScenePasses[p];
    for (uint32_t i = 0; i + 2 < pass.count; i += 3) {
      const SceneVertex* t = pass.vertices + i;
      for (uint32_t k = 0; k < 3; k++)
        if (Distance(t[k], t[(k + 1) % 3], x, y) < 0.01) return true;
      double w[3];
      if (!Weights(t, x, y, w) || w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
      if (pass.alphaTest) {
        double alpha = 0;
        for (uint32_t k = 0; k < 3; k++) alpha += w[k] * (t[k].colour >> 24);
        if (fabs(alpha - pass.alphaReference) <= 1.0) return true;
      }
      if (pass.depthTest) {
        double z = w[0] * t[0].z + w[1] * t[1].z + w[2] * t[2].z;
        for (double other : depths)
          if (fabs(other - z) < 1e-3) return true;
        depths.push_back(z);
      }
    }
  }
  return false;
}

// The largest difference of the channels, each of the given bit widths from the given shifts.
uint32_t Difference(uint32_t a, uint32_t b, const uint32_t* shifts, const uint32_t* bits, uint32_t channels) {
  uint32_t most = 0;
  for (uint32_t c = 0; c < channels; c++) {
    uint32_t mask = (1u << bits[c]) - 1;
    int32_t d = (int32_t)((a >> shifts[c]) & mask) - (int32_t)((b >> shifts[c]) & mask);
    most = std::max(most, (uint32_t)abs(d));
  }
  return most;
}
const uint32_t kArgbShifts[4] = {24, 16, 8, 0}, kArgbBits[4] = {8, 8, 8, 8};
const uint32_t kRgbShifts[3] = {16, 8, 0};

// An ARGB pixel's RGB as the nearest word of the 16-bit target's channels.
uint32_t To16(uint32_t argb, const SceneChannels& channels) {
  uint32_t word = 0;
  for (uint32_t c = 0; c < 3; c++) {
    uint32_t most = (1u << channels.bits[c]) - 1;
    word |= ((argb >> kRgbShifts[c] & 0xFF) * most + 127) / 255 << channels.shifts[c];
  }
  return word;
}

PictureComparison Compare(const SceneImage& image, const std::vector<uint32_t>& ours, const ReferencePicture& theirs) {
  PictureComparison c;
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) {
      uint32_t a = ours[y * kWidth + x], b = theirs.At(x, y);
      SceneChannels channels = SceneChannelsOf(image.targetFormat);
      uint32_t difference = image.targetFormat != 0
                                ? Difference(To16(a, channels), To16(b, channels), channels.shifts, channels.bits, 3)
                                : Difference(a, b, kArgbShifts, kArgbBits, 4);
      uint32_t allowed = channels.steps;
      c.drawn += (a & 0xFFFFFF) != (image.background & 0xFFFFFF);
      TallyPixel(&c, x, y, a, b, difference, allowed, "ours %08x, Direct3D's %08x", [&] { return Tie(image, x, y); });
    }
  }
  return c;
}

std::vector<uint32_t> ReadDump(const TitleRun& run, uint32_t frame) { return ReadDumpedFrame(run, frame, kWidth, kHeight); }

size_t CountLines(const TitleRun& run, const std::string& pattern) {
  std::regex expression(pattern);
  size_t count = 0;
  for (const std::string& line : TitleLogLines(run.log)) count += std::regex_match(line, expression);
  return count;
}

// The frame that shows each image: one a frame, and the 16-bit image's copy a frame after its draws.
std::vector<uint32_t> ShowingFrames() {
  std::vector<uint32_t> frames;
  uint32_t frame = 0;
  for (const SceneImage& image : kSceneImages) {
    if (image.targetFormat != 0) frame++;
    frames.push_back(frame++);
  }
  EXPECT_EQ(frame, (uint32_t)KW_SCENE_FRAMES);
  return frames;
}

TEST(ScenePictures, TheTitleProbesAndTheDumpsMatchDirect3D9) {
  std::vector<ReferencePicture> pictures(KW_SCENE_IMAGES);
  for (uint32_t i = 0; i < KW_SCENE_IMAGES; i++) {
    std::string error;
    ASSERT_TRUE(DrawReferenceScene(ReferenceOf(kSceneImages[i]), &pictures[i], &error)) << error;
    ASSERT_EQ(pictures[i].pixels.size(), (size_t)kWidth * kHeight);
  }
  // The hand-worked probes are what Direct3D 9 draws too.
  for (const SceneProbe& probe : kSceneProbes) {
    SCOPED_TRACE(testing::Message() << "image " << probe.image << " probe " << probe.x << "," << probe.y);
    const SceneImage& image = kSceneImages[probe.image];
    uint32_t theirs = pictures[probe.image].At(probe.x, probe.y);
    SceneChannels channels = SceneChannelsOf(image.targetFormat);
    uint32_t word = image.targetFormat != 0 ? To16(theirs, channels) : theirs;
    EXPECT_LE(Difference(word, probe.colour, channels.shifts, channels.bits, 3), channels.steps) << std::hex << theirs;
  }

  std::vector<uint32_t> showing = ShowingFrames();
  for (const char* threads : {"1", "20"}) {
    SCOPED_TRACE(threads);
    TitleRunSetup setup;
    setup.xbe = "kerbwick-title-scenes.xbe";
    setup.arguments = std::string("--dump 1 --render-threads ") + threads;
    // The host stretches the fog by its draw distance; at 1 it is the game's own.
    setup.files["Kerbwick.ini"] = "draw_distance = 1\r\n";
    TitleRun run = RunTitle(std::string("scenes-") + threads, setup);
    ASSERT_TRUE(run.blockRead) << run.log;
    EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
    EXPECT_EQ(CountLines(run, R"(INFO \[game\] scenes: device 1, surfaces 3, buffers 1 1 1)"), 1u) << run.log;
    EXPECT_EQ(CountLines(run, R"(INFO \[game\] scenes: image \d probe \d+,\d+: ok .*)"), KW_SCENE_PROBES) << run.log;
    EXPECT_EQ(CountLines(run, R"(.*FAILED.*)"), 0u) << run.log;
    EXPECT_EQ(
        CountLines(run,
                   "INFO \\[game\\] scenes: done after " + std::to_string(KW_SCENE_FRAMES) + " frames, calls good 1"),
        1u)
        << run.log;
    for (uint32_t i = 0; i < KW_SCENE_IMAGES; i++) {
      SCOPED_TRACE(testing::Message() << "image " << i << " in frame " << showing[i]);
      std::vector<uint32_t> dump = ReadDump(run, showing[i]);
      if (dump.empty()) continue;
      PictureComparison c = Compare(kSceneImages[i], dump, pictures[i]);
      EXPECT_EQ(c.wrong, 0u) << "worst difference " << c.worst << ", first at " << c.first;
      EXPECT_LE(c.ties, kWidth * kHeight / 200) << "ties";
      EXPECT_GT(c.drawn, kWidth * kHeight / 10) << "the image draws something";
    }
  }
}

}  // namespace
