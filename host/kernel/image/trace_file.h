// The lines of a --trace-file: a guest address in hexadecimal, blanks, a decimal byte count, blanks
// and the name the traces go by.
#pragma once

#include <stdint.h>

struct TraceLine {
  uint32_t address;
  uint32_t count;
  char name[128];
};

// 1 when the line (length bytes, no line end) holds all three; the name is cut to fit.
int ParseTraceLine(const char* line, uint32_t length, TraceLine* out);
