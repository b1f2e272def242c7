/*
 * Turns a picture's texels into the hash that stands in its name, and reads names of that form
 * back into width, height and hash. ParseTextureName walks one cursor through the name, lets
 * ReadDecimal move it past each number, and fills the caller's record only once the whole name has
 * matched.
 */
#include "texture_hash.h"

#include "runtime/string_routines.h"

enum : uint32_t { kFnvOffsetBasis = 0x811C9DC5, kFnvPrime = 16777619, kOpaqueFrom = 0x1000000 };

uint32_t TextureContentHash(uint32_t rowLength, const uint32_t* pixels, uint32_t rowCount) {
  uint32_t hash = kFnvOffsetBasis;
  for (uint32_t row = rowCount; row-- > 0;) {
    const uint32_t* texel = pixels + (uint64_t)row * rowLength;
    for (uint32_t x = 0; x < rowLength; x++) {
      // A word below 0x1000000 has alpha 0, so 0x00FF8040 hashes as 0.
      uint32_t word = texel[x] < kOpaqueFrom ? 0 : texel[x];
      hash = (hash ^ word) * kFnvPrime;
    }
  }
  return hash;
}

// A decimal number of at least one digit that fits 32 bits; the text after it goes to *end.
static int ReadDecimal(const char* text, uint32_t* value, const char** end) {
  uint64_t number = 0;
  const char* c = text;
  while (*c >= '0' && *c <= '9') {
    number = number * 10 + (uint32_t)(*c - '0');
    // Checked after each digit, so the 64-bit sum cannot wrap however long the text is; 4294967296
    // is refused.
    if (number > 0xFFFFFFFFu) return 0;
    c++;
  }
  if (c == text) return 0;
  *value = (uint32_t)number;
  *end = c;
  return 1;
}

int ParseTextureName(const char* name, const char* extension, int ignoreCase, TextureName* out) {
  TextureName parsed;
  const char* c = name;
  if (!ReadDecimal(c, &parsed.width, &c) || parsed.width == 0 || *c++ != 'x') return 0;
  if (!ReadDecimal(c, &parsed.height, &c) || parsed.height == 0 || *c++ != '_') return 0;
  parsed.contentHash = 0;
  for (int i = 0; i < 8; i++, c++) {
    uint32_t digit;
    if (*c >= '0' && *c <= '9') {
      digit = (uint32_t)(*c - '0');
    } else if (*c >= 'a' && *c <= 'f') {
      digit = (uint32_t)(*c - 'a' + 10);
    } else {
      return 0;
    }
    parsed.contentHash = parsed.contentHash << 4 | digit;
  }
  if ((ignoreCase ? StrCompareNoCase(c, extension) : StrCompare(c, extension)) != 0) return 0;
  *out = parsed;
  return 1;
}

int IsHdTextureFileName(const char* name) {
  TextureName parsed;
  return ParseTextureName(name, ".kwt", 1, &parsed);
}
