// The compiler may emit calls to these even in code that never names them (floor for __builtin_floor,
// which SSE2 cannot round inline); a program that links no C runtime supplies them itself.
#include <stddef.h>

#include "runtime/string_routines.h"

extern "C" {
void* memcpy(void* destination, const void* source, size_t count) {
  MemCopy(destination, source, (uint32_t)count);
  return destination;
}
void* memmove(void* destination, const void* source, size_t count) {
  MemMove(destination, source, (uint32_t)count);
  return destination;
}
void* memset(void* destination, int value, size_t count) {
  MemFill(destination, (uint8_t)value, (uint32_t)count);
  return destination;
}
int memcmp(const void* a, const void* b, size_t count) { return MemCompare(a, b, (uint32_t)count); }
double floor(double x) {
  // From 2^52 on every double is whole; NaN passes through too.
  if (!(__builtin_fabs(x) < 4503599627370496.0)) return x;
  double whole = (double)(long long)x;
  return whole > x ? whole - 1.0 : whole;
}
}
