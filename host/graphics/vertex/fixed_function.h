// The fixed-function vertex stage: a draw without a vertex program has its vertices transformed by
// the recorded matrices, lit by its enabled lights and material, fogged and given their texture
// coordinates, each into a clip-form ScreenVertex. Pre-transformed (screen) positions go back into
// clip space so that the same clipping and projection serve them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "graphics/draw_record.h"
#include "screen_vertex.h"

enum : uint32_t { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };

// The Xbox's light and material layouts, as the record copies them.
struct DrawLight {
  uint32_t type;
  float diffuse[4], specular[4], ambient[4];  // red, green, blue, alpha
  float position[3], direction[3];
  float range, falloff;
  float attenuation[3];
  float theta, phi;
};
static_assert(sizeof(DrawLight) == kDrawLightBytes);
static_assert(offsetof(DrawLight, position) == 52);
static_assert(offsetof(DrawLight, range) == 76);
static_assert(offsetof(DrawLight, attenuation) == 84);

struct DrawMaterial {
  float diffuse[4], ambient[4], specular[4], emissive[4];
  float power;
};
static_assert(sizeof(DrawMaterial) == kDrawMaterialBytes);

// What one draw's vertices share, unpacked once per draw: its enabled lights only.
struct FixedFunctionDraw {
  const DrawRecord* record;
  uint32_t pretransformed;
  uint32_t lit;  // lighting on for untransformed positions
  uint32_t specular;
  uint32_t fog;
  uint32_t stages;  // active stages, at most 4
  uint32_t lightCount;
  DrawLight lights[kDrawLightCount];
  DrawMaterial material;
  float ambient[3];  // the ambient render state, 0 to 1
};

void PrepareFixedFunction(const DrawRecord* record, FixedFunctionDraw* draw);

// One vertex from its fetched input registers.
void FixedFunctionVertex(const FixedFunctionDraw* draw, const float inputs[16][4], const uint32_t present[16],
                         ScreenVertex* out);

struct VertexWorkerContext;
// Every vertex of the context's record into its output buffer (which holds them all).
void TransformFixedFunctionVertices(VertexWorkerContext* context, const DrawRecord* record);
