// Texture preparation. Until the decoders are written the picture is the one decoded so far, keyed by
// the texture's content version.
#include "texture_preparation.h"

#include "graphics/host_address.h"
#include "graphics/host_resource.h"

uint32_t* PrepareTexture(HostResource* texture, HostResource* palette, uint32_t* key) {
  *key = texture->contentVersion.load(std::memory_order_relaxed);
  return AtAddress<uint32_t>(texture->decodedPicture);
}
