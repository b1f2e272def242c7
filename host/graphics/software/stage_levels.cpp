/*
 * Builds and caches the box-averaged smaller levels of stage pictures. Preparing a stage looks its
 * picture up through the hash slots, then either stamps the chain found with the current frame
 * count or builds a new one and appends it to the entries. A full table first drops old chains,
 * closes the gaps and refills the slots. Nothing here locks, so preparation must end before other
 * threads look chains up, and eviction or a reset invalidates chain pointers handed out earlier.
 */
#include "stage_levels.h"

#include "graphics/host_address.h"
#include "runtime/platform.h"

// Open addressing over twice the entries, rebuilt whenever a chain leaves, so a lookup never meets
// a hole.
enum : uint32_t { kSlotCount = 2 * kStageLevelEntryLimit, kKeepFrames = 120 };

// The first entryCount entries are in use without gaps, and each has exactly one slot naming it.
struct StageLevelCache {
  StageLevelChain entries[kStageLevelEntryLimit];
  uint32_t entryCount;
  uint16_t slots[kSlotCount];  // entry + 1, 0 empty
  uint32_t frame;
};
static StageLevelCache gStageLevels;

// The shift leaves the top 11 bits, 0 to 2047, which is exactly the slot range. A larger
// kSlotCount needs a smaller shift, or no probe would start in the added slots.
static uint32_t SlotOf(uint32_t picture, uint32_t key) {
  return ((picture >> 4) * 0x9E3779B1u ^ key * 0x85EBCA77u) >> 21 & (kSlotCount - 1);
}

// The size is compared though it is not hashed: one picture and key in two sizes start at the same
// slot and are told apart here.
static bool Matches(const StageLevelChain* chain, const TextureStage* stage) {
  return chain->picture == stage->picture && chain->key == stage->key && chain->width == stage->width &&
         chain->height == stage->height;
}

const StageLevelChain* FindStageLevels(const TextureStage* stage) {
  // The loop ends because at most 1024 of the 2048 slots are filled, so an empty one is reached.
  for (uint32_t slot = SlotOf(stage->picture, stage->key);; slot = (slot + 1) & (kSlotCount - 1)) {
    uint32_t index = gStageLevels.slots[slot];
    if (index == 0) return nullptr;
    const StageLevelChain* chain = &gStageLevels.entries[index - 1];
    if (Matches(chain, stage)) return chain;
  }
}

// The entry must already be stored, as its picture and key are read here. Duplicates are not
// looked for; the caller has done that.
static void InsertSlot(uint32_t index) {
  const StageLevelChain* chain = &gStageLevels.entries[index];
  uint32_t slot = SlotOf(chain->picture, chain->key);
  while (gStageLevels.slots[slot] != 0) slot = (slot + 1) & (kSlotCount - 1);
  gStageLevels.slots[slot] = (uint16_t)(index + 1);
}

static void FreeChain(StageLevelChain* chain) {
  // One allocation holds all smaller levels and starts at level 1. Level 0 is the picture's own
  // memory and is not freed here.
  if (chain->storageBytes != 0) PageFree(chain->levels[1], chain->storageBytes);
  *chain = {};
}

// Drops the chains no recent frame named (or, when all are recent, the oldest) and rehashes.
static void EvictStale() {
  uint32_t oldest = 0;
  for (uint32_t i = 1; i < gStageLevels.entryCount; i++) {
    if (gStageLevels.entries[i].lastFrame < gStageLevels.entries[oldest].lastFrame) oldest = i;
  }
  uint32_t kept = 0;
  for (uint32_t i = 0; i < gStageLevels.entryCount; i++) {
    StageLevelChain* chain = &gStageLevels.entries[i];
    // The oldest goes whatever its age, so a full table gains at least one place. The others stay
    // while 120 or fewer frames have passed since their last use.
    if (i == oldest || gStageLevels.frame - chain->lastFrame > kKeepFrames) {
      FreeChain(chain);
      continue;
    }
    if (kept != i) {
      // The storage moves with the copy; emptying the old entry leaves it a single owner.
      gStageLevels.entries[kept] = *chain;
      *chain = {};
    }
    kept++;
  }
  gStageLevels.entryCount = kept;
  // Closing the gaps has changed indexes, so the old slots would name the wrong chains.
  for (uint16_t& slot : gStageLevels.slots) slot = 0;
  for (uint32_t i = 0; i < kept; i++) InsertSlot(i);
}

// Rounded mean of a 2 x 2 block per channel; at an odd or single-texel edge the block takes the last
// texel twice, so no read leaves the level above.
static void BoxAverage(const uint32_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t* out,
                       uint32_t width, uint32_t height) {
  for (uint32_t y = 0; y < height; y++) {
    // A source one row high gives y0 = y1 = 0, averaging that row with itself.
    uint32_t y0 = 2 * y < sourceHeight ? 2 * y : sourceHeight - 1;
    uint32_t y1 = y0 + 1 < sourceHeight ? y0 + 1 : y0;
    const uint32_t* row0 = source + (uint64_t)y0 * sourceWidth;
    const uint32_t* row1 = source + (uint64_t)y1 * sourceWidth;
    for (uint32_t x = 0; x < width; x++) {
      uint32_t x0 = 2 * x < sourceWidth ? 2 * x : sourceWidth - 1;
      uint32_t x1 = x0 + 1 < sourceWidth ? x0 + 1 : x0;
      uint32_t a = row0[x0], b = row0[x1], c = row1[x0], d = row1[x1];
      // Two channels at once in the even and the odd bytes: each sum fits its 16-bit lane.
      uint32_t even = (a & 0xFF00FF) + (b & 0xFF00FF) + (c & 0xFF00FF) + (d & 0xFF00FF) + 0x20002;
      uint32_t odd = (a >> 8 & 0xFF00FF) + (b >> 8 & 0xFF00FF) + (c >> 8 & 0xFF00FF) + (d >> 8 & 0xFF00FF) + 0x20002;
      // The shift pushes two bits of the upper lane into the lower one, and the mask removes them.
      // Channel values 1, 1, 0 and 0 give (2 + 2) >> 2 = 1: halves round up.
      out[(uint64_t)y * width + x] = (even >> 2 & 0xFF00FF) | (odd >> 2 & 0xFF00FF) << 8;
    }
  }
}

// The longer side sets the length: 256 x 64 allows 9 levels, ending in 4 x 1, 2 x 1 and 1 x 1. A
// side of 4096 gives 13, the size of the level arrays.
static uint32_t ChainLength(const TextureStage* stage) {
  uint32_t count = 1, side = stage->width > stage->height ? stage->width : stage->height;
  while (side > 1 && count < stage->levels && count < kStageLevelLimit) {
    side >>= 1;
    count++;
  }
  return count;
}

void PrepareStageLevels(const TextureStage* stage) {
  if (stage->picture == 0 || stage->levels < 2 || stage->cube != 0) return;
  if (stage->width == 0 || stage->height == 0 || stage->width > kStageLevelSideLimit ||
      stage->height > kStageLevelSideLimit) {
    return;
  }
  StageLevelChain* found = const_cast<StageLevelChain*>(FindStageLevels(stage));
  // A hit only renews the stamp and does not average again, so changed pixels need a new key to
  // get new levels.
  if (found != nullptr) {
    found->lastFrame = gStageLevels.frame;
    return;
  }
  uint32_t count = ChainLength(stage);
  if (count < 2) return;
  if (gStageLevels.entryCount == kStageLevelEntryLimit) EvictStale();

  StageLevelChain chain = {};
  chain.picture = stage->picture;
  chain.key = stage->key;
  chain.width = stage->width;
  chain.height = stage->height;
  chain.levelCount = count;
  chain.lastFrame = gStageLevels.frame;
  chain.levels[0] = AtAddress<uint32_t>(stage->picture);
  chain.levelWidth[0] = stage->width;
  chain.levelHeight[0] = stage->height;
  uint32_t bytes = 0;
  for (uint32_t level = 1; level < count; level++) {
    chain.levelWidth[level] = chain.levelWidth[level - 1] > 1 ? chain.levelWidth[level - 1] / 2 : 1;
    chain.levelHeight[level] = chain.levelHeight[level - 1] > 1 ? chain.levelHeight[level - 1] / 2 : 1;
    bytes += chain.levelWidth[level] * chain.levelHeight[level] * 4;
  }
  uint32_t* storage = (uint32_t*)PageAlloc(bytes);
  // Nothing has been entered yet, so the stage simply has no chain and a later call tries again.
  if (storage == nullptr) return;
  chain.storageBytes = bytes;
  for (uint32_t level = 1; level < count; level++) {
    chain.levels[level] = storage;
    // Each level is averaged from the one before it, so they must be built in ascending order.
    BoxAverage(chain.levels[level - 1],
               chain.levelWidth[level - 1],
               chain.levelHeight[level - 1],
               storage,
               chain.levelWidth[level],
               chain.levelHeight[level]);
    storage += chain.levelWidth[level] * chain.levelHeight[level];
  }
  gStageLevels.entries[gStageLevels.entryCount] = chain;
  InsertSlot(gStageLevels.entryCount);
  gStageLevels.entryCount++;
}

void BeginStageLevelFrame() { gStageLevels.frame++; }

void ResetStageLevels() {
  for (uint32_t i = 0; i < gStageLevels.entryCount; i++) FreeChain(&gStageLevels.entries[i]);
  gStageLevels.entryCount = 0;
  for (uint16_t& slot : gStageLevels.slots) slot = 0;
}
