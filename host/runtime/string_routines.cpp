// Byte-string and memory routines. The host links no C runtime, so these stand in for the
// usual library calls everywhere in host code.
#include "string_routines.h"

// GCC turns byte loops into memcpy/memset/strlen calls. The executable's own memcpy and memset
// are built on these routines, so such a call here would recurse, and strlen does not exist at all.
#if defined(__GNUC__) && !defined(__clang__)
#define KW_NO_LIBCALLS __attribute__((optimize("no-tree-loop-distribute-patterns")))
#else
#define KW_NO_LIBCALLS
#endif

KW_NO_LIBCALLS uint32_t StrLength(const char* text) {
  uint32_t length = 0;
  while (text[length] != 0) {
    ++length;
  }
  return length;
}

int StrCompare(const char* a, const char* b) {
  const uint8_t* x = (const uint8_t*)a;
  const uint8_t* y = (const uint8_t*)b;
  while (*x != 0 && *x == *y) {
    ++x;
    ++y;
  }
  return (int)*x - (int)*y;
}

int StrCompareN(const char* a, const char* b, uint32_t n) {
  const uint8_t* x = (const uint8_t*)a;
  const uint8_t* y = (const uint8_t*)b;
  for (uint32_t i = 0; i < n; ++i) {
    if (x[i] != y[i] || x[i] == 0) {
      return (int)x[i] - (int)y[i];
    }
  }
  return 0;
}

char CharToLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

static int FoldedByte(const char* p) { return (uint8_t)CharToLower(*p); }

int StrCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int x = FoldedByte(a);
    int y = FoldedByte(b);
    if (x != y || x == 0) {
      return x - y;
    }
  }
}

int StrCompareNoCaseN(const char* a, const char* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    int x = FoldedByte(a + i);
    int y = FoldedByte(b + i);
    if (x != y || x == 0) {
      return x - y;
    }
  }
  return 0;
}

const char* StrFind(const char* text, const char* needle) {
  if (*needle == 0) {
    return text;
  }
  for (; *text != 0; ++text) {
    uint32_t i = 0;
    while (needle[i] != 0 && text[i] == needle[i]) {
      ++i;
    }
    if (needle[i] == 0) {
      return text;
    }
  }
  return nullptr;
}

const char* StrFindChar(const char* text, char c) {
  for (;; ++text) {
    if (*text == c) {
      return text;
    }
    if (*text == 0) {
      return nullptr;
    }
  }
}

// Like StrFindChar, the byte 0 finds the terminator.
const char* StrFindLastChar(const char* text, char c) {
  const char* last = nullptr;
  for (;; ++text) {
    if (*text == c) {
      last = text;
    }
    if (*text == 0) {
      return last;
    }
  }
}

KW_NO_LIBCALLS char* StrCopyBounded(char* buffer, const char* source, uint32_t size) {
  if (size == 0) {
    return buffer;
  }
  uint32_t i = 0;
  for (; i + 1 < size && source[i] != 0; ++i) {
    buffer[i] = source[i];
  }
  buffer[i] = 0;
  return buffer;
}

// A buffer with no terminator inside its size counts as full and is left alone.
KW_NO_LIBCALLS char* StrAppendBounded(char* buffer, const char* source, uint32_t size) {
  uint32_t used = 0;
  while (used < size && buffer[used] != 0) {
    ++used;
  }
  if (used + 1 >= size) {
    return buffer;
  }
  StrCopyBounded(buffer + used, source, size - used);
  return buffer;
}

// Bulk moves go through a 16-byte temporary: GCC makes it one unaligned load and one store, with no
// alignment or aliasing assumptions, and the temporary keeps overlapping moves well defined.
static inline void MoveChunk(uint8_t* to, const uint8_t* from) {
  uint8_t chunk[16];
  __builtin_memcpy(chunk, from, 16);
  __builtin_memcpy(to, chunk, 16);
}

KW_NO_LIBCALLS void MemCopy(void* destination, const void* source, uint32_t count) {
  uint8_t* to = (uint8_t*)destination;
  const uint8_t* from = (const uint8_t*)source;
  uint32_t i = 0;
  for (; count - i >= 16; i += 16) {
    MoveChunk(to + i, from + i);
  }
  for (; i < count; ++i) {
    to[i] = from[i];
  }
}

KW_NO_LIBCALLS void MemMove(void* destination, const void* source, uint32_t count) {
  uint8_t* to = (uint8_t*)destination;
  const uint8_t* from = (const uint8_t*)source;
  // Compare as integers: relational operators on unrelated pointers are not defined.
  uintptr_t toAddress = (uintptr_t)to;
  uintptr_t fromAddress = (uintptr_t)from;
  if (toAddress <= fromAddress || toAddress - fromAddress >= count) {
    // Forward is safe: every chunk is read before anything at or past it is written.
    MemCopy(to, from, count);
    return;
  }
  // The destination overlaps the source's tail: move from the end.
  uint32_t left = count;
  for (; left >= 16; left -= 16) {
    MoveChunk(to + left - 16, from + left - 16);
  }
  for (; left != 0; --left) {
    to[left - 1] = from[left - 1];
  }
}

KW_NO_LIBCALLS void MemFill(void* destination, uint8_t value, uint32_t count) {
  uint8_t* to = (uint8_t*)destination;
  uint8_t chunk[16];
  for (uint32_t k = 0; k < 16; ++k) {
    chunk[k] = value;
  }
  uint32_t i = 0;
  for (; count - i >= 16; i += 16) {
    __builtin_memcpy(to + i, chunk, 16);
  }
  for (; i < count; ++i) {
    to[i] = value;
  }
}

int MemCompare(const void* a, const void* b, uint32_t count) {
  const uint8_t* x = (const uint8_t*)a;
  const uint8_t* y = (const uint8_t*)b;
  for (uint32_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) {
      return (int)x[i] - (int)y[i];
    }
  }
  return 0;
}
