// The decimal arguments the probe programs take; they link no C runtime to parse them with.
#pragma once

#include <stdint.h>

inline uint32_t ParseNumber(const char* text) {
  uint32_t value = 0;
  while (text != nullptr && *text >= '0' && *text <= '9') value = value * 10 + (uint32_t)(*text++ - '0');
  return value;
}
