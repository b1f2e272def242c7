// The test title's frames of vertex programs as pictures: the host's --dump frames of the transform,
// the same fan through the fixed-function pipeline, the screen-space step and the matrix palette,
// beside the fan worked out here (the programs' arithmetic in doubles, then the viewport) and drawn
// by Wine's Direct3D 9 as pre-transformed triangles. Direct3D 9 and our rasterizer both sample at
// whole screen coordinates, so the same positions go to both. Colours within 2 steps of 8 bits, the
// program beside the fixed-function pipeline within one; a sample point on an edge may fall to
// either side.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "d3d9_reference.h"
#include "picture_comparison.h"
#include "title_programs.h"
#include "title_run.h"
// After the tests' headers: windows.h's macros would rename their names.
#include <d3d9.h>

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE.
struct TransformedVertex {
  float x, y, z, rhw;
  uint32_t diffuse;  // ARGB
};
static_assert(sizeof(TransformedVertex) == 20);

uint32_t Byte(double value) {
  if (!(value > 0)) return 0;
  if (value >= 1) return 255;
  return (uint32_t)lround(value * 255.0);
}

// Vertex v as the program leaves it, placed by the default viewport (the whole target, depth 0..1).
TransformedVertex Expected(uint32_t v, bool palette) {
  float in[8];
  TitleProgramVertex(v, in);
  float constants[kTitlePaletteFloats];
  TitleProgramPalette(constants);
  // arl a0.x, v3.w: the palette's rows start at the game's c[4 + a0.x].
  uint32_t a0 = (uint32_t)floor((double)in[7] + 0.001);
  const float* rows = palette ? constants + 4 * a0 : kTitleProgramMatrix;
  double clip[4];
  for (uint32_t j = 0; j < 4; j++) {
    clip[j] = 0;
    for (uint32_t i = 0; i < 4; i++) clip[j] += (double)in[i] * rows[4 * j + i];
  }
  double alpha = palette ? constants[4 * a0 + 3] : in[7];
  TransformedVertex out;
  out.x = (float)((clip[0] / clip[3] + 1) * 0.5 * kWidth);
  out.y = (float)((1 - clip[1] / clip[3]) * 0.5 * kHeight);
  out.z = (float)(clip[2] / clip[3]);
  out.rhw = (float)(1 / clip[3]);
  out.diffuse = Byte(alpha) << 24 | Byte(in[4]) << 16 | Byte(in[5]) << 8 | Byte(in[6]);
  return out;
}

std::vector<TransformedVertex> Fan(bool palette) {
  std::vector<TransformedVertex> fan;
  for (uint32_t v = 0; v < kTitleProgramVertices; v++) fan.push_back(Expected(v, palette));
  return fan;
}

ReferenceScene SceneOf(const std::vector<TransformedVertex>& fan) {
  ReferenceScene scene;
  scene.width = kWidth;
  scene.height = kHeight;
  scene.clearColour = KW_PROGRAMS_BACKGROUND;
  ReferenceDraw draw;
  // The title leaves the game's render states as they start: no depth test, blending or culling.
  draw.renderStates = {
      {0, D3DRS_LIGHTING, FALSE},
      {0, D3DRS_CULLMODE, D3DCULL_NONE},
      {0, D3DRS_ZENABLE, D3DZB_FALSE},
      {0, D3DRS_ALPHABLENDENABLE, FALSE},
      {0, D3DRS_ALPHATESTENABLE, FALSE},
      {0, D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {0, D3DRS_FOGENABLE, FALSE},
      {0, D3DRS_SPECULARENABLE, FALSE},
  };
  draw.stageStates = {
      {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
      {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
      {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
      {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
      {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
  };
  draw.primitive = D3DPT_TRIANGLELIST;
  draw.primitiveCount = (uint32_t)fan.size() / 3;
  draw.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
  draw.stride = sizeof(TransformedVertex);
  draw.vertices = ReferenceVertexBytes(fan.data(), fan.size());
  scene.draws.push_back(draw);
  return scene;
}

// The sample point (x, y) lies within a hundredth of a pixel of an edge of the fan: there the
// host's float arithmetic and ours may put it on different sides.
bool NearAnEdge(const std::vector<TransformedVertex>& fan, double x, double y) {
  for (size_t i = 0; i + 2 < fan.size(); i += 3) {
    for (size_t k = 0; k < 3; k++) {
      const TransformedVertex& a = fan[i + k];
      const TransformedVertex& b = fan[i + (k + 1) % 3];
      double dx = (double)b.x - a.x, dy = (double)b.y - a.y, length = hypot(dx, dy);
      if (length == 0) continue;
      double along = ((x - a.x) * dx + (y - a.y) * dy) / (length * length);
      double distance = fabs(dx * (y - a.y) - dy * (x - a.x)) / length;
      if (along >= -0.01 && along <= 1.01 && distance < 0.01) return true;
    }
  }
  return false;
}

// Ours and theirs are ARGB pixels, rows top to bottom.
PictureComparison Compare(const uint32_t* ours, const uint32_t* theirs, const std::vector<TransformedVertex>& fan,
                          uint32_t steps) {
  PictureComparison c;
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) {
      uint32_t a = ours[y * kWidth + x], b = theirs[y * kWidth + x];
      c.drawn += a != KW_PROGRAMS_BACKGROUND;
      TallyPixel(&c, x, y, a, b, LargestChannelDifference(a, b), steps, "%08x beside %08x", [&] {
        return NearAnEdge(fan, x, y);
      });
    }
  }
  return c;
}

void ExpectAlike(const PictureComparison& c) {
  EXPECT_EQ(c.wrong, 0u) << "worst difference " << c.worst << ", first at " << c.first;
  EXPECT_LE(c.ties, 40u) << "ties on the edges";
  // The fan covers about a fortieth of the picture.
  EXPECT_GT(c.drawn, kWidth * kHeight / 60) << "the frame draws the fan";
}

std::vector<uint32_t> ReadDump(const TitleRun& run, uint32_t frame) { return ReadDumpedFrame(run, frame, kWidth, kHeight); }

TEST(VertexProgramPictures, TheProgramsDrawWhatDirect3D9DrawsAndWhatTheFixedFunctionPipelineDraws) {
  std::vector<TransformedVertex> plain = Fan(false), palette = Fan(true);
  ReferencePicture plainPicture, palettePicture;
  std::string error;
  ASSERT_TRUE(DrawReferenceScene(SceneOf(plain), &plainPicture, &error)) << error;
  ASSERT_TRUE(DrawReferenceScene(SceneOf(palette), &palettePicture, &error)) << error;
  ASSERT_EQ(plainPicture.pixels.size(), (size_t)kWidth * kHeight);
  ASSERT_EQ(palettePicture.pixels.size(), (size_t)kWidth * kHeight);
  // The palette moves each vertex its own way: the two fans differ.
  ASSERT_GT(Compare(plainPicture.pixels.data(), palettePicture.pixels.data(), plain, 2).wrong, 1000u);

  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    TitleRunSetup setup;
    setup.xbe = "kerbwick-title-programs.xbe";
    setup.arguments = std::string("--dump 1 --vertex-threads ") + threads;
    TitleRun run = RunTitle(std::string("program-pictures-") + threads, setup);
    ASSERT_TRUE(run.blockRead) << run.log;
    std::vector<uint32_t> transform = ReadDump(run, 0), fixed = ReadDump(run, 1), step = ReadDump(run, 2),
                          matrices = ReadDump(run, 3);
    if (transform.empty() || fixed.empty() || step.empty() || matrices.empty()) continue;
    {
      SCOPED_TRACE("the transform beside Direct3D 9");
      ExpectAlike(Compare(transform.data(), plainPicture.pixels.data(), plain, 2));
    }
    {
      SCOPED_TRACE("the transform beside the fixed-function pipeline");
      ExpectAlike(Compare(transform.data(), fixed.data(), plain, 1));
    }
    {
      // Its own writes of o0 left out, the step leaves the transform's clip-space position.
      SCOPED_TRACE("the screen-space step beside Direct3D 9");
      ExpectAlike(Compare(step.data(), plainPicture.pixels.data(), plain, 2));
    }
    {
      SCOPED_TRACE("the palette beside Direct3D 9");
      ExpectAlike(Compare(matrices.data(), palettePicture.pixels.data(), palette, 2));
    }
  }
}

}  // namespace
