// The record behind every Direct3D resource the game holds: the words the game's inlined code reads
// first, then the host's own fields. Only what the frame recording and the draw-state snapshot use
// is named here; the resource code gives the rest its meaning.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

// The tag's four bytes, read from the high byte down, spell "KWD1".
enum : uint32_t { kResourceTag = 0x4B574431 };

enum ResourceKind : uint32_t {
  kResourceVertexBuffer = 1,
  kResourceIndexBuffer = 2,
  kResourcePalette = 3,
  kResourceTexture = 4,
  kResourceCubeTexture = 5,
  kResourceVolumeTexture = 6,
  kResourceSurface = 7,
};

struct HostResource {
  uint32_t common;       // reference count and type bits, as the game expects them
  uint32_t dataAddress;  // data as the game sees it
  uint32_t reserved8;
  uint32_t formatWord;
  uint32_t sizeWord;
  uint32_t parent;  // HostResource*: the texture a surface view belongs to
  uint32_t tag;
  uint32_t kind;  // ResourceKind
  uint32_t width;
  uint32_t height;
  uint32_t depth;
  uint32_t levels;
  uint32_t format;  // Xbox format number
  uint32_t storageSize;
  uint32_t faces;
  uint32_t levelOffsets[16];
  uint32_t pitches[16];
  uint32_t rows[16];
  uint32_t storage;
  uint32_t decodedPicture;  // 32-bit picture of level 0, or 0
  uint32_t decodedSize;
  uint8_t reserved264[64];
  std::atomic<uint32_t> contentVersion;  // rises with every change the game may make
  uint8_t reserved332[24];
  uint32_t promptIndex;  // 1-based prompt picture this texture shows, 0 for none
  uint32_t reserved360;
  uint32_t titleKind;  // title picture kind, 0 for none
  uint32_t preparedPictures[4];
  uint8_t reserved384[80];
  std::atomic<uint32_t> drawnTo;  // the resource was a target of a recorded draw or clear
  uint32_t highDetailKey;         // 1 + sharper picture index, or 0x10001 + HD index entry
};
static_assert(sizeof(HostResource) == 472);
static_assert(offsetof(HostResource, dataAddress) == 4);
static_assert(offsetof(HostResource, formatWord) == 12);
static_assert(offsetof(HostResource, parent) == 20);
static_assert(offsetof(HostResource, tag) == 24);
static_assert(offsetof(HostResource, width) == 32);
static_assert(offsetof(HostResource, format) == 48);
static_assert(offsetof(HostResource, storageSize) == 52);
static_assert(offsetof(HostResource, faces) == 56);
static_assert(offsetof(HostResource, levelOffsets) == 60);
static_assert(offsetof(HostResource, pitches) == 124);
static_assert(offsetof(HostResource, rows) == 188);
static_assert(offsetof(HostResource, storage) == 252);
static_assert(offsetof(HostResource, decodedPicture) == 256);
static_assert(offsetof(HostResource, contentVersion) == 328);
static_assert(offsetof(HostResource, promptIndex) == 356);
static_assert(offsetof(HostResource, titleKind) == 364);
static_assert(offsetof(HostResource, preparedPictures) == 368);
static_assert(offsetof(HostResource, drawnTo) == 464);
static_assert(offsetof(HostResource, highDetailKey) == 468);

inline HostResource* ResourceParent(const HostResource* resource) { return (HostResource*)(uintptr_t)resource->parent; }

// The content version of the resource and of its parent rise by one; a null resource is left alone.
void BumpResourceVersion(HostResource* resource);

struct TextureFormatInfo {
  uint32_t bitsPerPixel;
  uint32_t compressed;
  uint32_t linear;
};
TextureFormatInfo GetTextureFormatInfo(uint32_t format);
