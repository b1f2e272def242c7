// The header of a PCM WAV file, for the sound dumps: rewritten in place as the data grows, so that the
// file is whole at every moment (the process ends without closing it).
#pragma once

#include <stdint.h>

enum : uint32_t {
  kWaveHeaderBytes = 44,
  kWaveDataLimit = 0xFFFFFFFFu - 36,  // the RIFF size must fit in 32 bits
};

// Fills kWaveHeaderBytes bytes: RIFF, a PCM "fmt " chunk and the "data" chunk's head.
void MakeWaveHeader(uint8_t* out, uint32_t channels, uint32_t rate, uint32_t dataBytes);
