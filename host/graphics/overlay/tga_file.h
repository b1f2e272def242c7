// The host's pictures on disk: uncompressed 32-bit true-colour TGA files. Outside data, so every
// size in the header is checked before anything is allocated.
#pragma once

#include <stdint.h>

#include "host_pictures.h"

enum : uint32_t {
  kTgaHeaderBytes = 18,
  kTgaTrueColour = 2,
  kTgaLargestSide = 8192,
  kTgaLargestTexelCount = 16777216,
  kTgaTopLeftOrigin = 0x20,
};

// The picture's pixels go to out, rows bottom first whatever the file's order: 1 when the whole
// picture was read. Otherwise 0 and out is left empty (nothing kept, also for a short pixel block).
int ReadTga(const char* path, HostPicture* out);
