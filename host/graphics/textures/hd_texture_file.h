// HD texture files (.kwt, alone or inside a .kwp pack): a 20-byte header {"KWT1", width, height,
// format 1 DXT1 or 5 DXT5, level count} and the mip chain, read the first time a draw needs one.
#pragma once

#include <stdint.h>

#include "hd_texture_index.h"

struct KwtHeader {
  uint32_t magic;
  uint32_t width, height, format, levels;
};
static_assert(sizeof(KwtHeader) == 20);

enum : uint32_t {
  kKwtMagic = 0x3154574B,  // the bytes "KWT1"
  kKwtFormatDxt1 = 1,
  kKwtFormatDxt5 = 5,
  kKwtLargestRecord = 0x3FFFFFF,
  kHdTextureLogLimit = 40,
};

// Bytes of the mip chain that a header's size, format and levels imply.
uint32_t KwtMipChainBytes(uint32_t width, uint32_t height, uint32_t format, uint32_t levels);

// 1 when bytesRead header bytes came, the header is one the renderers can use and a record of
// recordSize bytes holds its whole mip chain.
int KwtHeaderAcceptable(const KwtHeader* header, uint32_t bytesRead, uint64_t recordSize);

// A pack's file name is used in a path below the HD folder only when it names a file right there.
int HdPackNameAcceptable(const char* name);

// Reads an entry's data into memory; 1 on success. The entry is marked failed first and keeps the
// mark when anything is wrong, so it is never read again in this run.
int ReadHdTexture(HdTextureEntry* entry);
