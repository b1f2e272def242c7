// A typical game frame, described once for the software renderer's frame benchmark and its
// Direct3D 9 peer: a 256 x 256 texture, 3000 pre-transformed, textured (bilinear), blended and
// depth-tested triangles covering the target 2.5 times in draws of 100, then 24 HUD quads
// (blended, no depth). Positions are screen pixels, z in 0..1, rhw = 1/w; colours are A8R8G8B8
// bytes so that both renderers start from the same values.
#pragma once

#include <stdint.h>

#include <vector>

enum : uint32_t {
  kFrameTriangles = 3000,
  kFrameTrianglesPerDraw = 100,
  kFrameHudQuads = 24,
  kFrameTextureSide = 256,
  kFrameTextureLevels = 9,
};

struct FrameVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v;
};

struct TypicalFrame {
  uint32_t width, height;
  std::vector<uint32_t> texture;   // level 0, rows top to bottom
  std::vector<FrameVertex> world;  // three per triangle
  std::vector<FrameVertex> hud;    // three per triangle, two per quad
  uint32_t clearColour;
  float clearDepth;  // 0..1
};

void MakeTypicalFrame(TypicalFrame* frame, uint32_t width, uint32_t height);

// The next level by 2 x 2 box averaging (rounded), as both renderers' smaller levels are made.
void HalveTexture(const uint32_t* texels, uint32_t width, uint32_t height, std::vector<uint32_t>* out);
