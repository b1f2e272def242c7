// Primitive assembly: a draw's clip-form vertices become what the renderers take. With CPU
// placement each triangle is clipped and projected into the record's screen-form triangle list;
// with GPU placement the vertices are packed in clip space with an indexed triangle list, and the
// graphics card does the rest. The mode is fixed once before the first draw.
#pragma once

#include <stdint.h>

#include <atomic>

#include "graphics/draw_record.h"
#include "screen_vertex.h"

enum : uint32_t {
  kPrimitivePoints = 1,
  kPrimitiveTriangleList = 5,
  kPrimitiveTriangleStrip = 6,
  kPrimitiveTriangleFan = 7,
  kPrimitiveQuadList = 8,
  kPrimitiveQuadStrip = 9,
  kPrimitivePolygon = 10,
  kTriangleBytes = 3 * sizeof(ScreenVertex),
  kFirstTriangleCapacity = 32,
  kUndrawnPrimitiveLines = 5,  // per placement mode
};
static_assert(kTriangleBytes == 336);

// Triangles a primitive of N vertices makes (0 for the types not drawn, or too few vertices).
uint32_t PrimitiveTriangleCount(uint32_t type, uint32_t count);
// Positions, within the primitive's index or vertex sequence, of triangle t's three corners.
void PrimitiveTriangle(uint32_t type, uint32_t t, uint32_t corners[3]);

// Clips one clip-form triangle against the near plane, a minimum w and a guard band eight times the
// viewport, projects what is left and appends it to the record's triangle list as a fan.
void ClipTriangleGuardBand(const ScreenVertex* a, DrawRecord* record, const ScreenVertex* b, const ScreenVertex* c);

struct VertexPlacement {
  uint32_t gpu;      // placed vertices and an index list for the graphics card
  uint32_t rebuild;  // --test-gpu-vs: also screen triangles rebuilt from the placed vertices
  uint32_t fixed;
  std::atomic<uint32_t> undrawn[2];  // draws of the types not drawn, by mode (CPU, GPU)
};
extern VertexPlacement gVertexPlacement;

// Fixes the placement mode; the first call holds.
void SetVertexPlacement(uint32_t gpu, uint32_t rebuild);

// Assembles a record's primitive from the vertices in clip form.
void AssemblePrimitive(DrawRecord* record, const ScreenVertex* vertices);

// A placed vertex's size with k texture sets.
inline uint32_t PlacedVertexStride(uint32_t stages) { return 24 + 12 * stages; }
