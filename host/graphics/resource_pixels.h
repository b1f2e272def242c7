// One texel of the Xbox's plain 16- and 32-bit formats to ARGB 8888 and back. Narrow channels widen
// by repeating their top bits, so that full scale stays full scale; other formats read as 0.
#pragma once

#include <stdint.h>

// The texel at index within a row, in the given Xbox format.
uint32_t DecodePixel(uint32_t index, const uint8_t* row, uint32_t format);

// Writes an ARGB 8888 colour as the texel at index, keeping each channel's top bits; 1-5-5-5 takes
// the top bit of the alpha. Formats other than the 16- and 32-bit colour ones are left alone.
void EncodePixel(uint32_t index, uint8_t* row, uint32_t format, uint32_t argb);
