// Texture preparation: a game texture's level 0 as the 32-bit picture the renderers sample, with
// its content key and the texture's prompt index, title kind and high-detail key filled in.
#pragma once

#include <stdint.h>

struct HostResource;

// Returns the picture to sample and writes the key that the texture stage keeps.
uint32_t* PrepareTexture(HostResource* texture, HostResource* palette, uint32_t* key);
