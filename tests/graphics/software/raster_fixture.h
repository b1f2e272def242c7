// Render targets, depth buffers and pictures below 4 GB for the rasterizer's tests, with a draw state
// that names them, and screen vertices built from a position and attributes.
#pragma once

#include <stdint.h>
#include <string.h>

#include <initializer_list>

#include "graphics/draw_state.h"
#include "graphics/host_address.h"
#include "graphics/vertex/screen_vertex.h"
#include "runtime/platform.h"

struct RasterTarget {
  uint32_t width, height, pitch, format;
  uint8_t* pixels;
  uint32_t pixelBytes;
  float* depth;

  RasterTarget(uint32_t w, uint32_t h, uint32_t xboxFormat = 18, uint32_t slack = 0)
      : width(w), height(h), format(xboxFormat) {
    uint32_t bytesPerPixel = (xboxFormat == 6 || xboxFormat == 7 || xboxFormat == 18 || xboxFormat == 30) ? 4 : 2;
    pitch = w * bytesPerPixel + slack;
    pixelBytes = pitch * h;
    pixels = (uint8_t*)PageAlloc(pixelBytes);
    depth = (float*)PageAlloc(w * h * 4);
  }
  ~RasterTarget() {
    PageFree(pixels, pixelBytes);
    PageFree(depth, width * height * 4);
  }
  uint32_t Pixel32(uint32_t x, uint32_t y) const { return ((const uint32_t*)(pixels + y * pitch))[x]; }
  uint16_t Pixel16(uint32_t x, uint32_t y) const { return ((const uint16_t*)(pixels + y * pitch))[x]; }
  void Fill32(uint32_t value) {
    for (uint32_t y = 0; y < height; y++)
      for (uint32_t x = 0; x < width; x++) ((uint32_t*)(pixels + y * pitch))[x] = value;
  }
  void FillDepth(float value) {
    for (uint32_t i = 0; i < width * height; i++) depth[i] = value;
  }
  // A plain state: no stages, no blending, no depth, every channel written, the whole target.
  DrawState State() const {
    DrawState s;
    memset(&s, 0, sizeof s);
    s.targetData = AddressOf(pixels);
    s.targetPitch = pitch;
    s.targetWidth = width;
    s.targetHeight = height;
    s.targetFormat = format;
    s.depthBuffer = AddressOf(depth);
    s.depthFunction = 0x203;
    s.viewportRect[2] = (int32_t)width;
    s.viewportRect[3] = (int32_t)height;
    s.colourWriteMask = 0x01010101;
    return s;
  }
};

// A screen vertex at (x, y) with depth z and 1/w q; the attributes are given as the vertex has them
// and stored multiplied by q, as the vertex processing leaves them.
inline ScreenVertex Vertex(float x, float y, float z = 0.5f, float q = 1.0f,
                           std::initializer_list<float> attributes = {}) {
  ScreenVertex v;
  memset(&v, 0, sizeof v);
  v.values[0] = x, v.values[1] = y, v.values[2] = z, v.values[3] = q;
  uint32_t i = 4;
  for (float a : attributes) v.values[i++] = a * q;
  return v;
}
