// A scene for the Direct3D 9 reference drawer (tests/graphics/win32/d3d9_reference.h): a render
// target and a list of draws, each with the state it sets first (render states, texture stage and
// sampler states, transforms, lights, material, textures, all by their Direct3D 9 numbers) and its
// vertices in a flexible vertex format, drawn with DrawPrimitiveUP. State set by one draw stays for
// the next. The scene travels in memory or as a small file (WriteReferenceScene, ReadReferenceScene),
// the picture back as a PAM file (RGB_ALPHA), so that native tests can read what Wine drew.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// (stage, type, value): stage is 0 for render states; value holds a float's bits where the state is
// a float (fog start, point size...).
struct ReferenceState {
  uint32_t stage;
  uint32_t type;
  uint32_t value;
};

// A D3DTRANSFORMSTATETYPE (2 view, 3 projection, 16 + n texture n, 256 world) and its matrix,
// row-major as Direct3D takes it (a point is x row0 + y row1 + z row2 + row3).
struct ReferenceTransform {
  uint32_t transform;
  float m[16];
};

// D3DLIGHT9's layout, with the light's index and whether it is enabled.
struct ReferenceLight {
  uint32_t index;
  uint32_t enabled;
  uint32_t type;  // 1 point, 2 spot, 3 directional
  float diffuse[4], specular[4], ambient[4];
  float position[3], direction[3];
  float range, falloff;
  float attenuation[3];
  float theta, phi;
};
static_assert(sizeof(ReferenceLight) == 112);

// D3DMATERIAL9's layout.
struct ReferenceMaterial {
  float diffuse[4], ambient[4], specular[4], emissive[4];
  float power;
};
static_assert(sizeof(ReferenceMaterial) == 68);

// A texture of one level bound to a stage: A8R8G8B8 pixels, or with a format (a D3DFORMAT: R5G6B5,
// DXT1 to DXT5) the level's bytes as stored, which Direct3D decodes itself.
struct ReferenceTexture {
  uint32_t stage;
  uint32_t width, height;
  std::vector<uint32_t> pixels;  // rows top to bottom, width x height; empty with a format
  uint32_t format = 0;
  std::vector<uint8_t> data;  // rows (of 4 x 4 blocks) top to bottom, without padding
};

struct ReferenceDraw {
  std::vector<ReferenceState> renderStates;   // D3DRENDERSTATETYPE
  std::vector<ReferenceState> stageStates;    // D3DTEXTURESTAGESTATETYPE
  std::vector<ReferenceState> samplerStates;  // D3DSAMPLERSTATETYPE
  std::vector<ReferenceTransform> transforms;
  std::vector<ReferenceLight> lights;
  uint32_t hasMaterial = 0;
  ReferenceMaterial material = {};
  std::vector<ReferenceTexture> textures;
  uint32_t primitive = 1;  // D3DPRIMITIVETYPE: 1 points, 4 triangle list, 5 strip, 6 fan...
  uint32_t primitiveCount = 0;
  uint32_t fvf = 0;  // D3DFVF bits
  uint32_t stride = 0;
  std::vector<uint8_t> vertices;  // at least primitive-count's vertices of stride bytes
};

struct ReferenceScene {
  uint32_t width = 16, height = 16;  // an A8R8G8B8 target
  uint32_t clearColour = 0;          // ARGB
  uint32_t depthBuffer = 0;          // 1: a D24S8 depth buffer cleared to clearDepth
  float clearDepth = 1.0f;
  std::vector<ReferenceDraw> draws;
};

// What the target held after the draws: ARGB 8888, rows top to bottom.
struct ReferencePicture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

std::vector<uint8_t> WriteReferenceScene(const ReferenceScene& scene);
// 1 when the bytes hold a whole scene; every count is checked against what is left.
int ReadReferenceScene(const uint8_t* bytes, size_t size, ReferenceScene* scene);

std::vector<uint8_t> WriteReferencePicture(const ReferencePicture& picture);
int ReadReferencePicture(const uint8_t* bytes, size_t size, ReferencePicture* picture);

int ReadFileBytes(const char* path, std::vector<uint8_t>* bytes);
int WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes);

// The vertices of a draw as bytes, from any plain record type.
template <typename T>
std::vector<uint8_t> ReferenceVertexBytes(const T* vertices, size_t count) {
  const uint8_t* p = (const uint8_t*)vertices;
  return std::vector<uint8_t>(p, p + count * sizeof(T));
}

inline uint32_t ReferenceFloat(float value) {
  uint32_t bits;
  __builtin_memcpy(&bits, &value, 4);
  return bits;
}
