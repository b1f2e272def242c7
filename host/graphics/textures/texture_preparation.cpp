// Texture preparation. Until the decoders are written the picture is the one decoded so far, keyed by
// the texture's content version; whatever picture there is meets the host's pictures.
#include "texture_preparation.h"

#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics/overlay/host_pictures.h"
#include "hd_texture_index.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"
#include "texture_hash.h"

enum : uint32_t { kSharperKeyBase = 1, kHdKeyBase = 0x10001 };

// Each picture's line comes the first time it is used.
static uint32_t gSubstitutesLogged;
static uint32_t gSharperLogged[(kSharperPictureLimit + 31) / 32];

static int32_t FindPicture(const SharperPicture* table, uint32_t count, uint32_t width, uint32_t height,
                           uint32_t hash) {
  for (uint32_t i = 0; i < count; i++) {
    if (table[i].width == width && table[i].height == height && table[i].contentHash == hash &&
        table[i].picture.pixels != nullptr) {
      return (int32_t)i;
    }
  }
  return -1;
}

void MatchHostPictures(HostResource* texture, uint32_t* pixels) {
  uint32_t width = texture->width;
  uint32_t height = texture->height;
  texture->highDetailKey = 0;
  if (pixels == nullptr || width == 0 || height == 0) return;
  uint32_t hash = TextureContentHash(width, pixels, height);
  int32_t substitute = FindPicture(gSubstitutePictures, gSubstitutePictureCount, width, height, hash);
  if (substitute >= 0) {
    const HostPicture& picture = gSubstitutePictures[substitute].picture;
    if (picture.width == width && picture.height == height) {
      MemCopy(pixels, picture.pixels, width * height * 4);
      if ((gSubstitutesLogged & (1u << substitute)) == 0) {
        gSubstitutesLogged |= 1u << substitute;
        LogMessage(kLogInfo, "render: picture %ux%u_%08x replaced", width, height, hash);
      }
      // The substitute's _hi copy is keyed by what the texture now shows.
      hash = TextureContentHash(width, pixels, height);
    }
  }
  int32_t sharper = FindPicture(gSharperPictures, gSharperPictureCount, width, height, hash);
  if (sharper >= 0) {
    uint32_t& word = gSharperLogged[sharper / 32];
    if ((word & (1u << (sharper % 32))) == 0) {
      word |= 1u << (sharper % 32);
      LogMessage(kLogInfo, "render: sharper picture %ux%u_%08x in use", width, height, hash);
    }
    texture->highDetailKey = kSharperKeyBase + (uint32_t)sharper;
    return;
  }
  if (gHdTextureIndex.entries == nullptr) return;
  int32_t entry = FindHdTexture(&gHdTextureIndex, width, height, hash);
  if (entry >= 0) texture->highDetailKey = kHdKeyBase + (uint32_t)entry;
}

uint32_t* PrepareTexture(HostResource* texture, HostResource* palette, uint32_t* key) {
  *key = texture->contentVersion.load(std::memory_order_relaxed);
  uint32_t* pixels = AtAddress<uint32_t>(texture->decodedPicture);
  if (pixels != nullptr && texture->decodedSize >= (uint64_t)texture->width * texture->height * 4) {
    MatchHostPictures(texture, pixels);
  }
  return pixels;
}
