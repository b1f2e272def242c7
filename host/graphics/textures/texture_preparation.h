// Texture preparation: a game texture's level 0 as the 32-bit picture the renderers sample, with
// its content key and the texture's prompt index, title kind and high-detail key filled in.
#pragma once

#include <stdint.h>

struct HostResource;

// Returns the picture to sample and writes the key that the texture stage keeps.
uint32_t* PrepareTexture(HostResource* texture, HostResource* palette, uint32_t* key);

// The host pictures that stand for a decoded level 0 (width x height texels): a substitute of the
// same size takes over the pixels, then the high-detail key names a sharper picture (1 + its index)
// or an HD texture (0x10001 + its entry), else 0.
void MatchHostPictures(HostResource* texture, uint32_t* pixels);
