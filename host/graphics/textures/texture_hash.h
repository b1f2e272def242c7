// The names that tie a host picture or an HD texture to a game texture: the texture's width, height
// and content hash, written "%ux%u_%08x". The hash is FNV-1a over the decoded level-0 texels, rows
// from the last to the first, with every fully transparent texel counted as 0, so that colour bytes
// the game never shows do not change it.
#pragma once

#include <stdint.h>

uint32_t TextureContentHash(uint32_t rowLength, const uint32_t* pixels, uint32_t rowCount);

struct TextureName {
  uint32_t width, height, contentHash;
};

// Reads "<width>x<height>_<8 lower-case hex digits>" followed by exactly extension (compared without
// regard to case when ignoreCase is set) and nothing else; width and height decimal, 1 to 2^32 - 1.
// 1 with the three numbers in out, else 0.
int ParseTextureName(const char* name, const char* extension, int ignoreCase, TextureName* out);

// A loose HD texture file: "<w>x<h>_<hash>.kwt" (the extension in any case).
int IsHdTextureFileName(const char* name);
