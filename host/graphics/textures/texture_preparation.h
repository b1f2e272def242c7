// Texture preparation: a game texture's level 0 as the 32-bit picture the renderers sample, with
// its content key and the texture's prompt index, title kind and high-detail key filled in; and
// the preparation of every loaded texture at once after a load.
#pragma once

#include <stdint.h>

struct HostResource;

// Returns the picture to sample and writes the key that the texture stage keeps. A palette texture
// keeps up to four pictures, one per palette, the least recently used one giving way.
uint32_t* PrepareTexture(HostResource* texture, HostResource* palette, uint32_t* key);

// Prepares each listed texture that is neither a palette texture nor one with prepared copies, hands
// them to the graphics-card renderer for upload, and logs the count, size and time.
void PrepareLoadedTextures(HostResource* const* list, uint32_t count);

// FNV-1a over every (size / 1024)-th storage word (every word below 1024 bytes) and the last word
// again; 0 for a storage under 4 bytes.
uint32_t SampledContentKey(const uint8_t* storage, uint32_t size);
// FNV-1a over the palette's first 256 entries at most, with bit 0 set; 0x9E3779B9 for no palette.
uint32_t PaletteHash(const HostResource* palette);

// The host pictures that stand for a decoded level 0 (width x height texels): a substitute of the
// same size takes over the pixels, then the high-detail key names a sharper picture (1 + its index)
// or an HD texture (0x10001 + its entry), else 0. Returns the content hash of the game's picture.
uint32_t MatchHostPictures(HostResource* texture, uint32_t* pixels);

// An uncompressed 32-bit TGA of the picture, top row first.
void WriteTextureTga(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height);
