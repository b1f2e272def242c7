#include "text_support.h"

static TextMemory gTextMemory;

void SetTextMemory(const TextMemory& memory) { gTextMemory = memory; }

void* TextAllocate(size_t bytes) {
  if (gTextMemory.allocate == nullptr || bytes == 0) return nullptr;
  return gTextMemory.allocate(gTextMemory.context, bytes);
}

void TextRelease(void* block) {
  if (block != nullptr && gTextMemory.release != nullptr) gTextMemory.release(gTextMemory.context, block);
}

// Plain loops; the library builds with -fno-tree-loop-distribute-patterns so that they stay loops
// rather than calls to memset and memcpy.
void TextZero(void* block, size_t bytes) {
  uint8_t* out = (uint8_t*)block;
  size_t i = 0;
  if (((uintptr_t)out & 3) == 0)
    for (; i + 4 <= bytes; i += 4) *(uint32_t*)(out + i) = 0;
  for (; i < bytes; i++) out[i] = 0;
}

void TextCopy(void* to, const void* from, size_t bytes) {
  uint8_t* out = (uint8_t*)to;
  const uint8_t* in = (const uint8_t*)from;
  for (size_t i = 0; i < bytes; i++) out[i] = in[i];
}

float TextFloor(float value) {
  float truncated = (float)(int32_t)value;
  return truncated > value ? truncated - 1.0f : truncated;
}

float TextCeil(float value) {
  float truncated = (float)(int32_t)value;
  return truncated < value ? truncated + 1.0f : truncated;
}

float TextSqrt(float value) {
  if (!(value > 0.0f)) return 0.0f;
  // One instruction on SSE (the library builds with -fno-math-errno): no call into libm.
  return __builtin_sqrtf(value);
}
