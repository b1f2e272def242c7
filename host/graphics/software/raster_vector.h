// Four-wide float and integer vectors for the pixel pipeline. The compiler's vector extensions give
// SSE2 code on both builds (the i686 baseline and x86-64) without any intrinsics header.
#pragma once

#include <stdint.h>

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef uint8_t Byte4 __attribute__((vector_size(4)));

inline Float4 Splat(float x) { return Float4{x, x, x, x}; }
inline Float4 SplatAlpha(Float4 v) { return Float4{v[3], v[3], v[3], v[3]}; }
inline Float4 Min4(Float4 a, Float4 b) { return a < b ? a : b; }
inline Float4 Max4(Float4 a, Float4 b) { return a > b ? a : b; }
inline Float4 Clamp01(Float4 v) { return Min4(Max4(v, Splat(0.0f)), Splat(1.0f)); }
inline Float4 Load4(const float* p) {
  Float4 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void Store4(float* p, Float4 v) { __builtin_memcpy(p, &v, sizeof v); }

// Colours travel as (red, green, blue, alpha); pixels are A8R8G8B8 words. Both conversions stay in
// the vector registers: bytes widen and narrow by shuffles against zero.
typedef uint8_t Byte16 __attribute__((vector_size(16)));
typedef int16_t Short8 __attribute__((vector_size(16)));

// The channels as bytes (0 to 255), which a bilinear filter weighs before it scales them once.
inline Float4 UnpackArgbBytes(uint32_t argb) {
  Int4 word = {(int32_t)argb, 0, 0, 0};
  Byte16 bytes = (Byte16)word, zeroBytes = {};
  // Interleaving with zeros is what the byte and word unpacks do.
  Short8 shorts =
      (Short8)__builtin_shufflevector(bytes, zeroBytes, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  Short8 zeroShorts = {};
  Int4 lanes = (Int4)__builtin_shufflevector(shorts, zeroShorts, 0, 8, 1, 9, 2, 10, 3, 11);  // b, g, r, a
  Float4 v = __builtin_convertvector(lanes, Float4);
  return __builtin_shufflevector(v, v, 2, 1, 0, 3);
}

inline Float4 UnpackArgb(uint32_t argb) { return UnpackArgbBytes(argb) * Splat(1.0f / 255.0f); }

// Channels in 0..1 to bytes by (int)(c × 255 + 0.5).
inline uint32_t PackArgb(Float4 colour) {
  Int4 i = __builtin_convertvector(colour * Splat(255.0f) + Splat(0.5f), Int4);
  return (uint32_t)i[3] << 24 | (uint32_t)i[0] << 16 | (uint32_t)i[1] << 8 | (uint32_t)i[2];
}
