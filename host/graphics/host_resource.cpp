/*
 * Makes the resource records and works out how a texture's levels lie in memory. AllocResource
 * gives a record its identity and a count of 1, LayoutTexture fills the level tables and takes the
 * storage, and MakeSurfaceView reads those tables to place a second record over part of that
 * storage. A texture must therefore be laid out before a view is made of it. A view takes no pixel
 * memory of its own but holds a count on its parent.
 */
#include "host_resource.h"

#include "host_address.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

void BumpResourceVersion(HostResource* resource) {
  if (resource == nullptr) return;
  // Relaxed keeps the count exact but orders no other memory: seeing a new version does not prove
  // that the new pixels are visible to another thread.
  resource->contentVersion.fetch_add(1, std::memory_order_relaxed);
  HostResource* parent = ResourceParent(resource);
  if (parent != nullptr) parent->contentVersion.fetch_add(1, std::memory_order_relaxed);
}

struct FormatRow {
  uint8_t format;
  uint8_t bitsPerPixel;
  uint8_t compressed;
  uint8_t linear;
};

// Formats not listed are 32-bit, plain and swizzled.
constexpr FormatRow kFormatRows[] = {
    {0, 8, 0, 0},   {1, 8, 0, 0},   {11, 8, 0, 0},  {25, 8, 0, 0},  {2, 16, 0, 0},  {3, 16, 0, 0},  {4, 16, 0, 0},
    {5, 16, 0, 0},  {26, 16, 0, 0}, {39, 16, 0, 0}, {40, 16, 0, 0}, {41, 16, 0, 0}, {44, 16, 0, 0}, {45, 16, 0, 0},
    {50, 16, 0, 0}, {56, 16, 0, 0}, {57, 16, 0, 0}, {12, 4, 1, 0},  {14, 8, 1, 0},  {15, 8, 1, 0},  {16, 16, 0, 1},
    {17, 16, 0, 1}, {22, 16, 0, 1}, {23, 16, 0, 1}, {28, 16, 0, 1}, {29, 16, 0, 1}, {32, 16, 0, 1}, {36, 16, 0, 1},
    {37, 16, 0, 1}, {48, 16, 0, 1}, {49, 16, 0, 1}, {52, 16, 0, 1}, {53, 16, 0, 1}, {55, 16, 0, 1}, {18, 32, 0, 1},
    {30, 32, 0, 1}, {46, 32, 0, 1}, {47, 32, 0, 1}, {54, 32, 0, 1}, {63, 32, 0, 1}, {19, 8, 0, 1},  {27, 8, 0, 1},
    {31, 8, 0, 1},
};

TextureFormatInfo GetTextureFormatInfo(uint32_t format) {
  for (const FormatRow& row : kFormatRows) {
    if (row.format == format) return {row.bitsPerPixel, row.compressed, row.linear};
  }
  return {32, 0, 0};
}

TextureList gTextureList;

enum : uint32_t { kTextureListFirstCapacity = 1024 };

void AddToTextureList(HostResource* texture) {
  TextureList& list = gTextureList;
  if (list.count == list.capacity) {
    uint32_t capacity = list.capacity == 0 ? kTextureListFirstCapacity : list.capacity * 2;
    auto** entries = (HostResource**)PageAlloc(capacity * sizeof(HostResource*));
    if (entries == nullptr) FatalError("d3d: out of memory for the texture list (%u entries)", capacity);
    if (list.count != 0) MemCopy(entries, list.entries, list.count * sizeof(HostResource*));
    // The old block goes only after the copy, and pointers into it die here: do not keep the
    // entries pointer across an add.
    PageFree(list.entries, list.capacity * sizeof(HostResource*));
    list.entries = entries;
    list.capacity = capacity;
  }
  list.entries[list.count++] = texture;
}

void RemoveFromTextureList(HostResource* texture) {
  TextureList& list = gTextureList;
  for (uint32_t i = 0; i < list.count; i++) {
    if (list.entries[i] != texture) continue;
    // Removing A from A, B, C leaves C, B, so a forward walk that removes must look at the same
    // index again.
    list.entries[i] = list.entries[list.count - 1];
    list.entries[--list.count] = nullptr;
    return;
  }
}

HostResource* AllocResource(uint32_t kind, uint32_t typeBits) {
  auto* resource = (HostResource*)PageAlloc(sizeof(HostResource));
  if (resource == nullptr) FatalError("d3d: out of memory for a resource record");
  resource->common = typeBits | kResourceCommonBase;
  resource->tag = kResourceTag;
  resource->kind = kind;
  if (kind == kResourceTexture || kind == kResourceCubeTexture) AddToTextureList(resource);
  return resource;
}

// Rounds up: 640 gives 10 and 64 gives 6, while 0 and 1 both give 0.
static uint32_t CeilLog2(uint32_t value) {
  uint32_t bits = 0;
  while (bits < 32 && ((uint64_t)1 << bits) < value) bits++;
  return bits;
}

static uint32_t AtLeastOne(uint32_t value) { return value == 0 ? 1 : value; }

// A chain larger than this is no texture the game can mean: the host stops instead of wrapping.
enum : uint64_t { kTextureStorageLimit = 0x40000000 };

void LayoutTexture(HostResource* resource, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                   uint32_t format, uint32_t faces) {
  TextureFormatInfo info = GetTextureFormatInfo(format);
  if (levels == 0) {
    levels = 1;
    // Halves the longer edge down to 1, so 256x64 gets 9 levels; depth has no say.
    for (uint32_t edge = width > height ? width : height; edge > 1; edge >>= 1) levels++;
  }
  // The record's level arrays have 16 entries, and the loop below writes one per level.
  if (levels > kResourceLevelLimit) levels = kResourceLevelLimit;
  if (info.linear != 0) levels = 1;
  depth = AtLeastOne(depth);
  faces = AtLeastOne(faces);

  uint64_t total = 0;
  for (uint32_t i = 0; i < levels; i++) {
    uint32_t w = AtLeastOne(width >> i), h = AtLeastOne(height >> i), d = AtLeastOne(depth >> i);
    uint64_t pitch, rows;
    if (info.compressed != 0) {
      // Rows and pitch count 4x4 blocks here, so a 2x2 level still takes one whole block.
      rows = ((uint64_t)h + 3) / 4;
      pitch = ((uint64_t)w + 3) / 4 * (info.bitsPerPixel == 4 ? 8 : 16);
    } else {
      rows = h;
      pitch = (uint64_t)info.bitsPerPixel * w / 8;
    }
    if (pitch < 5) pitch = 4;
    if (info.linear != 0) pitch = (pitch + 63) & ~(uint64_t)63;
    if (pitch > kTextureStorageLimit) pitch = kTextureStorageLimit;
    resource->levelOffsets[i] = (uint32_t)(total < kTextureStorageLimit ? total : kTextureStorageLimit);
    resource->pitches[i] = (uint32_t)pitch;
    resource->rows[i] = (uint32_t)rows;
    // Each level starts on a multiple of 128: a 4x4 level at 32 bits fills 4 rows of 16 bytes, 64
    // in all, and the next level starts 128 further on.
    total += (rows * d * pitch + 127) & ~(uint64_t)127;
    if (total > kTextureStorageLimit) break;
  }
  uint64_t size = total * faces;
  if (size > kTextureStorageLimit) {
    FatalError("d3d: a texture of %ux%ux%u, format %x, %u levels and %u faces is too large",
               width,
               height,
               depth,
               format,
               levels,
               faces);
  }

  resource->width = width;
  resource->height = height;
  resource->depth = depth;
  resource->levels = levels;
  resource->format = format;
  resource->faces = faces;
  resource->storageSize = (uint32_t)size;
  void* storage = PageAlloc(size == 0 ? 4096 : (uint32_t)size);
  if (storage == nullptr) FatalError("d3d: out of memory for a texture of %u KB", (uint32_t)(size / 1024));
  resource->storage = AddressOf(storage);
  resource->dataAddress = resource->storage;

  // For 256x64, format 12 and 9 levels this starts as 0x90C20; the size logarithms 8 and 6 added
  // below make it 0x6890C20.
  uint32_t word = (levels << 16) | ((format & 0xFF) << 8) | 0x20;
  if (depth > 1) word |= 0x10;
  if (faces == 6) word |= 4;
  if (info.linear != 0) {
    // 640x480 at 32 bits has a pitch of 2560, so the parts are 39, 479 and 639 and the word is
    // 0x271DF27F. The pitch is at least 64 here, so the top part cannot go below zero.
    resource->sizeWord =
        (((height - 1) << 12) & 0xFFFFFF) | ((width - 1) & 0xFFF) | ((resource->pitches[0] / 64 - 1) << 24);
  } else {
    word |= CeilLog2(width) << 20 | CeilLog2(height) << 24 | CeilLog2(depth) << 28;
    resource->sizeWord = 0;
  }
  resource->formatWord = word;
}

HostResource* MakeSurfaceView(uint32_t face, HostResource* texture, uint32_t level) {
  HostResource* view = AllocResource(kResourceSurface, kTypeBitsSurface);
  uint32_t faces = AtLeastOne(texture->faces);
  uint32_t width = AtLeastOne(texture->width >> level), height = AtLeastOne(texture->height >> level);
  uint32_t pitch = texture->pitches[level], rows = texture->rows[level];
  view->parent = AddressOf(texture);
  view->width = width;
  view->height = height;
  view->depth = 1;
  view->levels = 1;
  view->faces = 1;
  view->format = texture->format;
  // All faces have chains of equal size, so the face picks a chain and the level an offset in it:
  // face 2, level 1 of a 64x64 cube at 32 bits with 7 levels lies at 2 x 22144 + 16384 = 60672.
  // For a view of a view both terms are 0.
  view->storage = texture->storage + face * (texture->storageSize / faces) + texture->levelOffsets[level];
  view->dataAddress = view->storage;
  view->pitches[0] = pitch;
  view->rows[0] = rows;
  view->storageSize = pitch * rows;
  view->formatWord = ((texture->format & 0xFF) << 8) + 0x10020;
  // Unlike a linear texture's pitch, a small level's can be under 64, 16 bytes for 4 pixels of 32
  // bits, and 0 - 1 would wrap; the guard stores 0.
  view->sizeWord =
      (((height - 1) << 12) & 0xFFFFFF) | ((width - 1) & 0xFFF) | ((pitch < 64 ? 0 : pitch / 64 - 1) << 24);
  // A surface's view too: the view's last release gives this reference back.
  SetResourceCount(texture, ResourceCount(texture) + 1);
  return view;
}
