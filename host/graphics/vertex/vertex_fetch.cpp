// Element decoding by the Xbox vertex data types, and the approximations with their constants given
// by their bits, as the hardware holds them.
#include "vertex_fetch.h"

#include "graphics/draw_record.h"
#include "graphics/host_address.h"

// Gathers what a fetch needs from the record, so that a loop over many vertices can do this once
// and reuse it.
VertexFetchSource VertexFetchSourceOf(const DrawRecord* record) {
  VertexFetchSource source = {};
  source.inputs = record->layout.inputs;
  source.inputCount = record->layout.inputCount < kVertexInputLimit ? record->layout.inputCount : kVertexInputLimit;
  for (uint32_t stream = 0; stream < kVertexStreams; stream++) {
    source.data[stream] = AtAddress<const uint8_t>(record->streamData[stream]);
    source.stride[stream] = record->streamStride[stream];
    source.bytes[stream] = record->streamBytes[stream];
  }
  return source;
}

// Copied bytewise because an element may start at an address not aligned for a float.
static float ReadF32(const uint8_t* at) {
  float value;
  __builtin_memcpy(&value, at, 4);
  return value;
}
static int16_t ReadS16(const uint8_t* at) { return (int16_t)(at[0] | at[1] << 8); }
static uint32_t ReadU32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | (uint32_t)at[3] << 24; }

// Bytes a type's decoding reads; 0 for a type that decodes nothing.
static uint32_t DecodedBytes(uint32_t type) {
  // For most types the high digit is the number of components and the low digit their format: 0x32
  // is three floats, 12 bytes. 0x72, 0x40 and 0x16 do not follow this and have sizes of their own.
  // Must agree with DecodeElement, as the bounds check rests on it.
  uint32_t count = type >> 4;
  switch (type) {
    case 0x12:
    case 0x22:
    case 0x32:
    case 0x42: return 4 * count;
    case 0x72: return 12;
    case 0x11:
    case 0x21:
    case 0x31:
    case 0x41:
    case 0x15:
    case 0x25:
    case 0x35:
    case 0x45: return 2 * count;
    case 0x14:
    case 0x24:
    case 0x34:
    case 0x44: return count;
    case 0x40:
    case 0x16: return 4;
    default: return 0;
  }
}

// Moves the field to the top of the word, then shifts it down arithmetically so that its own top
// bit fills the rest. An 11-bit field of 0x7FF becomes -1.
static int32_t SignedField(uint32_t word, uint32_t shift, uint32_t width) {
  return (int32_t)(word << (32 - shift - width)) >> (32 - width);
}

// Writes just the components the type carries. The others keep the 0, 0, 0, 1 set by the caller,
// so a three-float position gets w = 1.
static void DecodeElement(uint32_t type, const uint8_t* at, float out[4]) {
  uint32_t count = type >> 4;
  switch (type) {
    case 0x12:
    case 0x22:
    case 0x32:
    case 0x42:
      for (uint32_t k = 0; k < count; k++) out[k] = ReadF32(at + 4 * k);
      break;
    // The third float goes to w, and z keeps its default.
    case 0x72:
      out[0] = ReadF32(at);
      out[1] = ReadF32(at + 4);
      out[3] = ReadF32(at + 8);
      break;
    case 0x11:
    case 0x21:
    case 0x31:
    case 0x41:
      // The lowest value, -32768, comes out slightly below -1 and is not clamped.
      for (uint32_t k = 0; k < count; k++) out[k] = (float)ReadS16(at + 2 * k) / 32767.0f;
      break;
    case 0x15:
    case 0x25:
    case 0x35:
    case 0x45:
      for (uint32_t k = 0; k < count; k++) out[k] = (float)ReadS16(at + 2 * k);
      break;
    case 0x14:
    case 0x24:
    case 0x34:
    case 0x44:
      for (uint32_t k = 0; k < count; k++) out[k] = (float)at[k] / 255.0f;
      break;
    case 0x40:  // blue, green, red, alpha in memory
      out[0] = (float)at[2] / 255.0f;
      out[1] = (float)at[1] / 255.0f;
      out[2] = (float)at[0] / 255.0f;
      out[3] = (float)at[3] / 255.0f;
      break;
    // Three signed fields of 11, 11 and 10 bits share one word, so the last has the smaller
    // divisor.
    case 0x16: {
      uint32_t word = ReadU32(at);
      out[0] = (float)SignedField(word, 0, 11) / 1023.0f;
      out[1] = (float)SignedField(word, 11, 11) / 1023.0f;
      out[2] = (float)SignedField(word, 22, 10) / 511.0f;
      break;
    }
    default: break;
  }
}

void FetchVertexInputs(uint32_t vertex, const VertexFetchSource* source, float registers[16][4], uint32_t present[16]) {
  for (uint32_t r = 0; r < kVertexInputRegisters; r++) {
    registers[r][0] = registers[r][1] = registers[r][2] = 0.0f;
    registers[r][3] = 1.0f;
    present[r] = 0;
  }
  uint32_t inputCount = source->inputCount < kVertexInputLimit ? source->inputCount : kVertexInputLimit;
  for (uint32_t i = 0; i < inputCount; i++) {
    const VertexInput& input = source->inputs[i];
    // An input without usable data is skipped, and its register keeps the defaults with present at
    // 0.
    if (input.stream >= kVertexStreams || source->data[input.stream] == nullptr) continue;
    // In 64 bits, so that a large vertex number times the stride cannot wrap and pass the bounds
    // check.
    uint64_t start = (uint64_t)vertex * source->stride[input.stream] + input.offset;
    // The layout's size decides; what the type reads must fit as well, so that no layout reads past
    // the copy.
    uint32_t reads = DecodedBytes(input.type);
    uint32_t size = input.size > reads ? input.size : reads;
    if (start + size > source->bytes[input.stream]) continue;
    // The mask keeps the register within the 16 available. If two inputs name the same one, the
    // later overwrites the components it decodes.
    uint32_t target = input.vertexRegister & 15;
    present[target] = 1;
    DecodeElement(input.type, source->data[input.stream] + start, registers[target]);
  }
}

// Rebuilds the source on each call, which suits single vertices better than loops.
void FetchVertexInputs(uint32_t vertex, const DrawRecord* record, float registers[16][4], uint32_t present[16]) {
  VertexFetchSource source = VertexFetchSourceOf(record);
  FetchVertexInputs(vertex, &source, registers, present);
}

float VertexFloor(float value) {
  // From 2^23 on every float is a whole number (and NaN stays NaN).
  if (!(value > -8388608.0f && value < 8388608.0f)) return value;
  // The conversion cuts towards zero, so negative fractions need a step down: -1.5 becomes -1,
  // which is greater, and then -2.
  float truncated = (float)(int32_t)value;
  return truncated > value ? truncated - 1.0f : truncated;
}

float ApproximateLog2(float value) {
  // Works on the float's bits and ignores the sign. For 8 the stored exponent is 130, giving 2,
  // and the polynomial adds about 1. Zero gives a finite value near -127 rather than minus
  // infinity.
  uint32_t bits = FloatBits(value);
  // The exponent less one: the polynomial is 1.0049 at m = 1, so this keeps log2(1) near 0.
  float exponent = (float)((int32_t)((bits >> 23) & 0xFF) - 128);
  float mantissa = BitsFloat((bits & 0x007FFFFFu) | 0x3F800000u);
  return (BitsFloat(0xBEB08FF9u) * mantissa + BitsFloat(0x40019420u)) * mantissa + exponent + BitsFloat(0xBF2CC4C7u);
}

float ApproximatePower2(float p) {
  // The limits keep the exponent built below within the normal float range. NaN fails the second
  // comparison and is treated as 126.
  if (p < -126.0f) return 0.0f;
  float q = p < 126.0f ? p : 126.0f;
  float whole = VertexFloor(q);
  float fraction = q - whole;
  // The whole part becomes the exponent bits and the polynomial covers the fraction: 2.5 gives a
  // scale of 4 times about 1.414. A fraction of 0 gives exactly 1, so whole powers are exact.
  float scale = BitsFloat((uint32_t)((int32_t)whole + 127) << 23);
  float poly =
      ((BitsFloat(0x3D635844u) * fraction + BitsFloat(0x3E75FDF0u)) * fraction + BitsFloat(0x3F317218u)) * fraction +
      1.0f;
  return poly * scale;
}

float FogFactor(float distance, uint32_t mode, float start, float end, float density) {
  float factor;
  if (mode == 3) {
    // Start 100 and end 300 give 0.75 at distance 150. Without a span the fog becomes a step at
    // the end distance, which avoids dividing by zero.
    if (end > start) {
      factor = (end - distance) / (end - start);
    } else {
      factor = distance < end ? 1.0f : 0.0f;
    }
  } else {
    float d = distance * density;
    if (mode == 2) d = d * d;
    factor = ApproximatePower2(BitsFloat(0xBFB8AA3Bu) * d);
  }
  // The negated test also turns NaN into 0.
  if (!(factor > 0.0f)) return 0.0f;
  return factor < 1.0f ? factor : 1.0f;
}
