// The fixed-function benchmarks' draw, shared by the native figures and the i686 ones under Wine:
// a 100 x 100 grid of vertices (position, normal, colour, two coordinate sets) in front of the eye,
// lit by 0 to 8 lights (the first directional, the rest point lights), with fog and 1 or 2 stages.
#pragma once

#include <string.h>

#include "graphics/host_address.h"
#include "graphics/vertex/fixed_function.h"
#include "graphics/vertex/vertex_jobs.h"
#include "runtime/platform.h"

namespace {

constexpr uint32_t kVertices = 10000;
constexpr uint32_t kStride = 48;  // position, normal, colour, two coordinate sets

struct Scene {
  DrawRecord* record;
  VertexWorkerContext* context;
};

inline Scene MakeScene(uint32_t lights, uint32_t fog, uint32_t stages) {
  Scene scene;
  scene.record = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
  scene.context = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
  scene.context->output = (ScreenVertex*)PageAlloc(kVertices * sizeof(ScreenVertex));
  scene.context->outputCapacity = kVertices;
  DrawRecord* r = scene.record;
  auto* data = (uint8_t*)PageAlloc(kVertices * kStride);
  for (uint32_t v = 0; v < kVertices; v++) {
    float f[11] = {(float)(v % 100) - 50, (float)(v / 100) - 50, 20, 0, 0.6f, 0.8f, 0, 0.25f, 0.5f, 0.75f, 1};
    memcpy(data + v * kStride, f, 12 * 3);
    uint32_t colour = 0xFF804020u;
    memcpy(data + v * kStride + 24, &colour, 4);
    memcpy(data + v * kStride + 28, f + 7, 16);
  }
  r->streamData[0] = AddressOf(data), r->streamStride[0] = kStride, r->streamBytes[0] = kVertices * kStride;
  r->layout.inputCount = 5;
  r->layout.inputs[0] = {0, 0, 0x32, 12, 0};
  r->layout.inputs[1] = {0, 2, 0x32, 12, 12};
  r->layout.inputs[2] = {0, 3, 0x40, 4, 24};
  r->layout.inputs[3] = {0, 9, 0x22, 8, 28};
  r->layout.inputs[4] = {0, 10, 0x22, 8, 36};
  r->vertexCount = kVertices;
  const float matrix[16] = {1.2f, 0.1f, 0, 0, -0.1f, 1.2f, 0, 0, 0, 0, 1.01f, 1, 2, 3, 10, 20};
  memcpy(r->composite, matrix, 64), memcpy(r->lighting, matrix, 64), memcpy(r->depth, matrix, 64);
  r->lightingOn = lights != 0;
  r->colourVertex = 1, r->diffuseSource = 1;
  r->ambientColour = 0xFF202020;
  r->state.renderState93 = 1;
  DrawMaterial material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0}, 8};
  memcpy(r->material, &material, sizeof material);
  for (uint32_t k = 0; k < lights; k++) {
    DrawLight light = {};
    light.type = k == 0 ? kLightDirectional : kLightPoint;
    for (int c = 0; c < 3; c++) light.diffuse[c] = light.specular[c] = 0.5f;
    light.direction[2] = -1;
    light.position[0] = 10.0f * k, light.position[2] = 30;
    light.range = 200, light.attenuation[0] = 1, light.attenuation[1] = 0.01f;
    memcpy(r->lights[k], &light, sizeof light);
    r->lightEnabled[k] = 1;
  }
  r->state.fog = fog, r->state.fogMode = 1, r->state.fogDensity = 0.01f;
  r->state.activeStages = stages;
  r->textureTransformFlags[1] = 2;
  r->textureMatrix[1][0] = r->textureMatrix[1][5] = 1;
  return scene;
}

}  // namespace
