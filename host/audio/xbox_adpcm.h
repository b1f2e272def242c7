// Xbox ADPCM: blocks of 36 bytes per channel, each a 4-byte header {first sample, step index,
// reserved} per channel and then 8 groups of 4 bytes per channel, channel after channel, two IMA
// ADPCM codes a byte, low half first. A block gives 64 samples per channel.
#pragma once

#include <stdint.h>

enum : uint32_t { kAdpcmSamplesPerBlock = 64, kAdpcmBytesPerChannel = 36 };

// Decodes channels (1 or 2) of the block at block, which holds 36 x channels bytes.
void DecodeXboxAdpcmBlock(const uint8_t* block, uint32_t channels, int16_t out[2][kAdpcmSamplesPerBlock]);
