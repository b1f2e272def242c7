/*
 * Hands out and takes back voice records under a spin lock, and tells whether an address is one of
 * them without taking it. A released record waits in a linked queue threaded through the records
 * themselves; a new one is cut from the last block only when that queue is empty. Because blocks
 * stay in place, lookups can walk the block table up to the published count.
 */
#include "voice_pool.h"

#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

namespace {

struct VoicePool {
  std::atomic<uint32_t> lock;
  std::atomic<Voice*> blocks[kPoolBlocksMax];  // written before the count that publishes them
  std::atomic<uint32_t> blockCount;
  uint32_t unusedInLast;  // records of the last block never handed out
  Voice* reuseHead;       // oldest released record
  Voice* reuseTail;
};

constinit VoicePool gPool{};

enum : uint32_t { kPoolBlockBytes = kPoolVoicesPerBlock * sizeof(Voice) };

// The pool's own lock: creators may wait for pages under it, the mixer never takes it.
void PoolLockEnter() {
  while (gPool.lock.exchange(1, std::memory_order_acquire) != 0) YieldThread();
}
void PoolLockLeave() { gPool.lock.store(0, std::memory_order_release); }

}  // namespace

Voice* TakePoolVoice() {
  PoolLockEnter();
  Voice* voice = gPool.reuseHead;
  if (voice != nullptr) {
    gPool.reuseHead = voice->poolNext;
    if (gPool.reuseHead == nullptr) gPool.reuseTail = nullptr;
  } else {
    uint32_t count = gPool.blockCount.load(std::memory_order_relaxed);
    if (gPool.unusedInLast == 0) {
      Voice* block = count < kPoolBlocksMax ? (Voice*)PageAlloc(kPoolBlockBytes) : nullptr;
      if (block == nullptr) {
        PoolLockLeave();
        FatalError("dsound: out of memory for the records of the game's sound buffers (%u in use)",
                   count * (uint32_t)kPoolVoicesPerBlock);
      }
      gPool.blocks[count].store(block, std::memory_order_relaxed);
      // The release pairs with the acquire in IsPoolVoice, so a reader that sees the new count
      // also sees the block's address.
      gPool.blockCount.store(++count, std::memory_order_release);
      gPool.unusedInLast = kPoolVoicesPerBlock;
    }
    Voice* last = gPool.blocks[count - 1].load(std::memory_order_relaxed);
    // Counts up through the block: 64 unused gives record 0, then 63 gives record 1.
    voice = last + (kPoolVoicesPerBlock - gPool.unusedInLast--);
  }
  PoolLockLeave();
  MemFill(voice, 0, sizeof(*voice));
  return voice;
}

void ReturnPoolVoice(Voice* voice) {
  PoolLockEnter();
  voice->poolNext = nullptr;
  if (gPool.reuseTail != nullptr) {
    gPool.reuseTail->poolNext = voice;
  } else {
    gPool.reuseHead = voice;
  }
  gPool.reuseTail = voice;
  PoolLockLeave();
}

bool IsPoolVoice(const void* pointer) {
  uintptr_t address = (uintptr_t)pointer;
  uint32_t count = gPool.blockCount.load(std::memory_order_acquire);
  for (uint32_t i = 0; i < count; i++) {
    uintptr_t start = (uintptr_t)gPool.blocks[i].load(std::memory_order_relaxed);
    // An address inside a block but not at a record's start is refused.
    if (address >= start && address < start + kPoolBlockBytes) return (address - start) % sizeof(Voice) == 0;
  }
  return false;
}

Voice* VoiceFromGame(const void* pointer) {
  if (pointer == nullptr || !IsPoolVoice(pointer)) return nullptr;
  Voice* voice = (Voice*)pointer;
  // The magic is read only once the address is known to lie in the pool, so a stray pointer is not
  // dereferenced.
  return LoadRelaxed(voice->magic) == kVoiceMagic ? voice : nullptr;
}
