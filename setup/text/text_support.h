// What the text engine and the shapes need from below, without a C runtime: memory from the
// caller's allocator, and the few byte and maths routines they use.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The setup gives its process heap; tests give malloc and free. Blocks need not be zeroed.
struct TextMemory {
  void* (*allocate)(void* context, size_t bytes);
  void (*release)(void* context, void* block);
  void* context;
};

// Set once, before the first glyph is built; without it every allocation fails (no bitmaps).
void SetTextMemory(const TextMemory& memory);
void* TextAllocate(size_t bytes);  // nullptr when refused
void TextRelease(void* block);     // nullptr is fine

void TextZero(void* block, size_t bytes);
void TextCopy(void* to, const void* from, size_t bytes);

// Valid for |value| below 2^30; callers keep coordinates far inside that.
float TextFloor(float value);
float TextCeil(float value);
float TextSqrt(float value);  // 0 for negative values
inline float TextAbs(float value) { return value < 0 ? -value : value; }
inline float TextMin(float a, float b) { return a < b ? a : b; }
inline float TextMax(float a, float b) { return a > b ? a : b; }
inline float TextClamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }
