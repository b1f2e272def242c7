// Our picture beside another, pixel by pixel: the pixels past their allowed difference, told into
// ties (where either side may rightly win) and wrong ones, the worst difference and the first wrong
// pixel for the message.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

struct PictureComparison {
  uint32_t wrong = 0, ties = 0, drawn = 0, worst = 0;
  std::string first;  // "(x, y): " and both values in the caller's words
};

// The largest difference of two ARGB words' 8-bit channels.
inline uint32_t LargestChannelDifference(uint32_t a, uint32_t b) {
  uint32_t most = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    int32_t d = (int32_t)((a >> shift) & 0xFF) - (int32_t)((b >> shift) & 0xFF);
    most = std::max(most, (uint32_t)abs(d));
  }
  return most;
}

// A pixel that may differ by `allowed`: past that a tie when tie() says so (asked only then, as it
// is the slow part), else wrong. `values` words a and b for the message, as "ours %08x, Direct3D's %08x".
template <typename Tie>
void TallyPixel(PictureComparison* c, uint32_t x, uint32_t y, uint32_t a, uint32_t b, uint32_t difference,
                uint32_t allowed, const char* values, Tie tie) {
  if (difference <= allowed) return;
  if (tie()) {
    c->ties++;
    return;
  }
  c->wrong++;
  c->worst = std::max(c->worst, difference);
  if (c->first.empty()) {
    char pair[64], text[96];
    snprintf(pair, sizeof pair, values, a, b);
    snprintf(text, sizeof text, "(%u, %u): %s", x, y, pair);
    c->first = text;
  }
}
