// The record behind every Direct3D resource the game holds: the words the game's inlined code reads
// first, then the host's own fields. Pixels and data live in the host's memory, always linear
// (unswizzled). Records are made, laid out and listed here; the game's entry points that use them
// are in direct3d/resource_entry_points.h. The texture list belongs to the game's thread.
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
  // The texture preparation's own (graphics/textures/texture_preparation.h).
  uint32_t contentKey;         // sampled FNV-1a of the storage...
  uint32_t contentKeyFrame;    // ...taken in this frame + 1 (0: never)...
  uint32_t contentKeyVersion;  // ...at this content version
  uint32_t preparedKey;        // the content key and version the pictures were decoded from
  uint32_t preparedVersion;
  uint32_t prepared;             // the decoded picture (or the palette copies) hold that decode
  uint32_t preparedPalettes[4];  // palette hash of each further prepared picture (0: empty)
  uint32_t preparedLastUse[4];   // its last-use stamp
  uint32_t reserved320[2];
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
static_assert(offsetof(HostResource, common) == 0);
static_assert(offsetof(HostResource, dataAddress) == 4);
static_assert(offsetof(HostResource, reserved8) == 8);
static_assert(offsetof(HostResource, formatWord) == 12);
static_assert(offsetof(HostResource, sizeWord) == 16);
static_assert(offsetof(HostResource, parent) == 20);
static_assert(offsetof(HostResource, tag) == 24);
static_assert(offsetof(HostResource, kind) == 28);
static_assert(offsetof(HostResource, width) == 32);
static_assert(offsetof(HostResource, height) == 36);
static_assert(offsetof(HostResource, depth) == 40);
static_assert(offsetof(HostResource, levels) == 44);
static_assert(offsetof(HostResource, format) == 48);
static_assert(offsetof(HostResource, storageSize) == 52);
static_assert(offsetof(HostResource, faces) == 56);
static_assert(offsetof(HostResource, levelOffsets) == 60);
static_assert(offsetof(HostResource, pitches) == 124);
static_assert(offsetof(HostResource, rows) == 188);
static_assert(offsetof(HostResource, storage) == 252);
static_assert(offsetof(HostResource, decodedPicture) == 256);
static_assert(offsetof(HostResource, decodedSize) == 260);
static_assert(offsetof(HostResource, contentKey) == 264);
static_assert(offsetof(HostResource, reserved320) == 320);
static_assert(offsetof(HostResource, contentVersion) == 328);
static_assert(offsetof(HostResource, reserved332) == 332);
static_assert(offsetof(HostResource, promptIndex) == 356);
static_assert(offsetof(HostResource, reserved360) == 360);
static_assert(offsetof(HostResource, titleKind) == 364);
static_assert(offsetof(HostResource, preparedPictures) == 368);
static_assert(offsetof(HostResource, reserved384) == 384);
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

// The common word: the reference count in bits 0 to 15, the type bits above (with a count of 1 they
// read 0x1000001 for a vertex buffer, 0x1010001 index buffer, 0x1030001 palette, 0x1040001 texture
// and volume texture, 0x1050001 surface; a palette's size code sits in bits 30 and 31).
enum : uint32_t {
  kResourceCountMask = 0xFFFF,
  kResourceCommonBase = 0x1000001,
  kTypeBitsVertexBuffer = 0,
  kTypeBitsIndexBuffer = 0x10000,
  kTypeBitsPalette = 0x30000,
  kTypeBitsTexture = 0x40000,
  kTypeBitsSurface = 0x50000,
  kResourceLevelLimit = 16,
};

inline uint32_t ResourceCount(const HostResource* resource) { return resource->common & kResourceCountMask; }
inline void SetResourceCount(HostResource* resource, uint32_t count) {
  resource->common = (resource->common & ~(uint32_t)kResourceCountMask) | (count & kResourceCountMask);
}

// A zeroed record with the common word (type bits | 0x1000001), the tag and the kind; textures and
// cube textures join the texture list. Stops the host when no memory is left.
HostResource* AllocResource(uint32_t kind, uint32_t typeBits);

// Lays out the level chain (offsets, pitches, rows), the format and size words, and gives the record
// its storage (faces x the chain, from PageAlloc). Levels 0 ask for the whole chain.
void LayoutTexture(HostResource* resource, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                   uint32_t format, uint32_t faces);

// A new surface record over one level of one face of a texture's storage (or of a surface's); the
// caller checks that the texture has that face and level. The view holds a reference on its parent,
// whatever the parent's kind, which its last release gives back.
HostResource* MakeSurfaceView(uint32_t face, HostResource* texture, uint32_t level);

// Every texture and cube texture in creation order; a removed one leaves the last entry in its place.
struct TextureList {
  HostResource** entries;
  uint32_t count;
  uint32_t capacity;  // 1024 at first, then doubled
};
extern TextureList gTextureList;

void AddToTextureList(HostResource* texture);
void RemoveFromTextureList(HostResource* texture);
