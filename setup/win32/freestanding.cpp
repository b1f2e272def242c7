// What the compiler and static zlib expect of a runtime, in a program that carries none: the memory
// routines the compiler calls for copies and fills, and the allocator zlib falls back on, on the
// process heap.
#include <windows.h>

extern "C" {

void* memset(void* destination, int value, size_t count) {
  volatile unsigned char* out = (volatile unsigned char*)destination;
  while (count-- != 0) *out++ = (unsigned char)value;
  return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
  volatile unsigned char* out = (volatile unsigned char*)destination;
  const unsigned char* in = (const unsigned char*)source;
  while (count-- != 0) *out++ = *in++;
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  volatile unsigned char* out = (volatile unsigned char*)destination;
  const unsigned char* in = (const unsigned char*)source;
  if (out < in) {
    while (count-- != 0) *out++ = *in++;
  } else {
    while (count-- != 0) out[count] = in[count];
  }
  return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
  const unsigned char* left = (const unsigned char*)a;
  const unsigned char* right = (const unsigned char*)b;
  for (size_t i = 0; i < count; i++) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

void* malloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void* calloc(size_t count, size_t size) {
  if (size != 0 && count > (size_t)-1 / size) return nullptr;
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, count * size);
}
void free(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

}  // extern "C"
