// The vertex stage's shared pieces, for the fixed-function path and the vertex programs alike: the
// fetch of one vertex's 16 input registers from the draw's copied streams, the power and log
// approximations of the Xbox's vertex unit (never the library's exp2, log2 or pow: the results must
// match the hardware's, not the true values) and the fog factor built on them.
#pragma once

#include <stdint.h>

#include "graphics/direct3d/vertex_shaders.h"

struct DrawRecord;

enum : uint32_t { kVertexInputRegisters = 16, kVertexStreams = 16 };

// Where one draw's vertex elements come from: the layout and each stream's copy.
struct VertexFetchSource {
  const VertexInput* inputs;
  uint32_t inputCount;
  const uint8_t* data[kVertexStreams];  // null for a stream without data
  uint32_t stride[kVertexStreams];
  uint32_t bytes[kVertexStreams];
};

// The source of a recorded draw.
VertexFetchSource VertexFetchSourceOf(const DrawRecord* record);

// Fills the 16 registers of one vertex: (0, 0, 0, 1) and not present unless an element lies wholly
// inside its stream's copy; an element of an unknown type counts as present but stays (0, 0, 0, 1).
void FetchVertexInputs(uint32_t vertex, const VertexFetchSource* source, float registers[16][4], uint32_t present[16]);
void FetchVertexInputs(uint32_t vertex, const DrawRecord* record, float registers[16][4], uint32_t present[16]);

// floor as the vertex unit takes it: truncation toward zero, less 1 when that is above the value.
float VertexFloor(float value);
// Log base 2 of a positive value: a quadratic in the mantissa plus the exponent, within 0.005.
float ApproximateLog2(float value);
// 2 to the power p: 0 below -126, a cubic in the fraction times 2^floor(p) up to 2^126.
float ApproximatePower2(float p);

// The fog factor of a fog distance by the draw's fog mode: 3 linear, 2 squared exponential, any
// other exponential; 0 (all fog) to 1 (none).
float FogFactor(float distance, uint32_t mode, float start, float end, float density);

// A float's bits and back, without aliasing.
inline uint32_t FloatBits(float value) {
  uint32_t bits;
  __builtin_memcpy(&bits, &value, 4);
  return bits;
}
inline float BitsFloat(uint32_t bits) {
  float value;
  __builtin_memcpy(&value, &bits, 4);
  return value;
}
