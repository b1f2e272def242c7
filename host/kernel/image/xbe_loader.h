// Maps the game's default.xbe over the host's placeholder at the executable's own base, 0x10000, so
// that the game's code runs at the addresses it was built for.
#pragma once

#include <stdint.h>

struct XbeImageInfo {
  uint32_t imageBase;   // 0x10000
  uint32_t mappedSize;  // the image size rounded up to 4096
  uint32_t entryPoint;
  uint32_t kernelThunks;  // the kernel thunk table
  uint32_t tlsDirectory;
  uint32_t certificate;
  uint32_t titleId;
  char titleName[41];
};

// The game's image, filled by LoadXbe at start-up.
extern XbeImageInfo gXbeImage;

// 1 on success, 0 after logging the reason.
int LoadXbe(const char* path, XbeImageInfo* out);

// Only 0x10000 and a size of at most 0x301000 are accepted. Keeps the host's own Windows image header,
// then makes the range execute-read-write and zero.
int PrepareImageArea(uint32_t address, uint32_t size);

// The game's headers now cover the host's Windows image header, which the system still reads for the
// host's module: puts a copy of it after the game's headers and points the DOS header at it. The copy
// must end within the first room bytes of the image (the header page, or less where a section starts
// in it), or it is left out with a warning.
void RebuildPeHeader(uint32_t headerSize, uint32_t room);
