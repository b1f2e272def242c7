// The index of HD textures found in the HD folder, loose (.kwt) or inside picture packs (.kwp),
// sorted by game width, height and content hash. Entries get their data when a draw first needs it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/host_paths.h"

enum : uint32_t {
  kHdPackLimit = 64,
  kHdPackNameSize = 64,
  kHdNoPack = 0xFFFFFFFF,
};

struct HdTextureEntry {
  uint32_t gameWidth, gameHeight, contentHash;
  uint32_t hdWidth, hdHeight, format, levels, dataSize;
  uint32_t lastUsedFrame;
  uint32_t data;        // address of the texel data in memory, or 0
  uint32_t readFailed;  // never read again in this run
  uint32_t packIndex;   // kHdNoPack for a loose .kwt file
  uint32_t packOffset, packSize;
};
static_assert(sizeof(HdTextureEntry) == 56);
static_assert(offsetof(HdTextureEntry, data) == 36);
static_assert(offsetof(HdTextureEntry, packIndex) == 44);

struct HdTextureIndex {
  HdTextureEntry* entries;
  uint32_t capacity, count, sortedCount;
  uint32_t bytesHeld;  // texel data in memory
  uint32_t readCount;  // files read so far
  uint32_t present;
};

extern HdTextureIndex gHdTextureIndex;
extern char gHdFolder[kHostPathBufferChars];
extern char gHdPackNames[kHdPackLimit][kHdPackNameSize];
extern uint32_t gHdPackCount;
