// The index of HD textures found in the HD folder, loose (.kwt) or inside picture packs (.kwp),
// sorted by game width, height and content hash. Entries get their data when a draw first needs it.
// Built once at start-up by the picture loader; the frame end's rescan appends past the sorted part.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/host_paths.h"

enum : uint32_t {
  kHdPackLimit = 64,
  kHdPackNameSize = 64,
  kHdNoPack = 0xFFFFFFFF,
  kHdIndexSpare = 8192,       // room for the rescan's new files, and the table it makes without one
  kHdPackMagic = 0x5054574B,  // the bytes "KWTP"
  kHdPackCountLimit = 100000,
  kHdPackHeaderBytes = 8,
  kHdPackEntryBytes = 20,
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

// Builds the index from "<dataFolder>/textures" (kept in gHdFolder). With hdTextures 0 no index is
// made and only whether HD textures are there is noted. graphicsCardChosen says which renderer the
// settings and options chose, for the log line: no device exists yet at start-up.
void BuildHdTextureIndex(const char* dataFolder, int32_t hdTextures, int graphicsCardChosen);

// The frame end's rescan of folder: its loose files that the index lacks are appended past the
// sorted part, while there is room; an index without a table gets one of 8192 entries first.
// Returns the number of new entries, or -1 when the folder could not be listed.
int32_t RescanHdTextureFolder(HdTextureIndex* index, const char* folder);

// The entry of a game texture, or -1: a binary search over the sorted part, then the rest in turn.
int32_t FindHdTexture(const HdTextureIndex* index, uint32_t width, uint32_t height, uint32_t contentHash);

// The pieces of a pack's reading, on bytes already read, so that they can be tried on any bytes.
// A header is valid when all 8 bytes came, the magic is "KWTP" and the count is below 100,000; its
// count goes to *count.
int HdPackHeaderValid(const uint8_t* header, uint32_t bytesRead, uint32_t* count);
// Starts an empty index over entries (capacity of them).
void BeginHdTextureIndex(HdTextureIndex* index, HdTextureEntry* entries, uint32_t capacity);
// Adds an entry in finding order; 0 when the index is full even without the duplicates.
int AppendHdEntry(HdTextureIndex* index, uint32_t width, uint32_t height, uint32_t contentHash, uint32_t pack,
                  uint32_t offset, uint32_t size);
// Adds count entries of a pack's table (20 bytes each); 0 when the index filled up.
int AppendHdPackEntries(HdTextureIndex* index, const uint8_t* table, uint32_t count, uint32_t pack);
// Sorts the whole index and keeps, of equal keys, the first one found.
void FinishHdTextureIndex(HdTextureIndex* index);
