/*
 * Builds a frame's texture, triangles and HUD quads from a fixed seed, so equal sizes give equal
 * frames, and halves a texture for its next level. One generator runs through MakeTypicalFrame and
 * Diffuse, so an added or moved Next call changes everything drawn after it. HalveTexture makes
 * one level per call; from 256 x 256, eight calls, each fed the last result, reach 1 x 1.
 */
#include "typical_frame.h"

#include <math.h>

namespace {

struct Random {
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return (float)(state >> 8) / 16777216.0f;
  }
};

uint32_t Diffuse(Random* random, uint32_t alpha) {
  uint32_t r = 153 + (uint32_t)(102 * random->Next()), g = 153 + (uint32_t)(102 * random->Next());
  uint32_t b = 153 + (uint32_t)(102 * random->Next());
  return alpha << 24 | r << 16 | g << 8 | b;
}

}  // namespace

void MakeTypicalFrame(TypicalFrame* frame, uint32_t width, uint32_t height) {
  Random random = {12345};
  frame->width = width, frame->height = height;
  frame->clearColour = 0xFF202020u;
  frame->clearDepth = 1.0f;
  frame->texture.resize(kFrameTextureSide * kFrameTextureSide);
  for (uint32_t i = 0; i < frame->texture.size(); i++) frame->texture[i] = 0xC0000000u | (i * 2654435761u >> 8);

  // Right triangles of area 2.5 W H / 3000, each showing a quarter to three quarters of the
  // texture: a smaller level at 640 x 480, level 0 at 1080p, as a game's would be.
  float leg = sqrtf(2.0f * 2.5f * width * height / (float)kFrameTriangles);
  frame->world.clear();
  for (uint32_t i = 0; i < kFrameTriangles; i++) {
    // Subtracting leg keeps the whole triangle on the target; at 640 x 480 leg is about 22.6.
    float x = random.Next() * (width - leg), y = random.Next() * (height - leg), z = random.Next();
    float rhw = 0.5f + random.Next(), u = random.Next(), v = random.Next(), span = 0.25f + 0.5f * random.Next();
    uint32_t colour = Diffuse(&random, 204);
    frame->world.push_back({x, y, z, rhw, colour, u, v});
    frame->world.push_back({x + leg, y, z, rhw, colour, u + span, v});
    frame->world.push_back({x, y + leg, z, rhw, colour, u, v + span});
  }
  frame->hud.clear();
  for (uint32_t i = 0; i < kFrameHudQuads; i++) {
    // Six quads to a row: i = 7 gives column 1, row 1, so y = 48.
    float x = (float)(i % 6) * width / 6.0f + 8, y = (float)(i / 6) * 40.0f + 8, w = width / 8.0f, h = 32;
    uint32_t colour = Diffuse(&random, 255);
    FrameVertex a = {x, y, 0, 1, colour, 0, 0}, b = {x + w, y, 0, 1, colour, 1, 0};
    FrameVertex c = {x, y + h, 0, 1, colour, 0, 1}, d = {x + w, y + h, 0, 1, colour, 1, 1};
    frame->hud.insert(frame->hud.end(), {a, b, c, b, d, c});
  }
}

void HalveTexture(const uint32_t* texels, uint32_t width, uint32_t height, std::vector<uint32_t>* out) {
  uint32_t w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
  out->resize((size_t)w * h);
  for (uint32_t y = 0; y < h; y++) {
    for (uint32_t x = 0; x < w; x++) {
      // The clamp matters when a side is 1: both samples then read texel 0. An odd side above 1
      // loses its last column or row.
      uint32_t x0 = 2 * x < width ? 2 * x : width - 1, x1 = 2 * x + 1 < width ? 2 * x + 1 : width - 1;
      uint32_t y0 = 2 * y < height ? 2 * y : height - 1, y1 = 2 * y + 1 < height ? 2 * y + 1 : height - 1;
      uint32_t a = texels[y0 * width + x0], b = texels[y0 * width + x1];
      uint32_t c = texels[y1 * width + x0], d = texels[y1 * width + x1];
      uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = (a >> shift & 255) + (b >> shift & 255) + (c >> shift & 255) + (d >> shift & 255);
        // Adding 2 rounds halves up (sum 6 gives 2), and four 255s still give 255, so no channel
        // carries into the next.
        result |= ((sum + 2) / 4) << shift;
      }
      (*out)[(size_t)y * w + x] = result;
    }
  }
}
