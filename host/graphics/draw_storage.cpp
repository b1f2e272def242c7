/*
 * Hands out blocks by advancing a shared count through address space that is reserved once and
 * committed as the count grows. Threads claim their ranges without a lock; the spin lock guards
 * only reserving and committing, and each is checked again once it is held. Blocks are not freed
 * singly: ResetDrawStorage puts the count back to zero, after which the same addresses are handed
 * out again. So no thread may be allocating, or still using a block, while its arena is reset.
 */
#include "draw_storage.h"

#include "runtime/log.h"
#include "runtime/platform.h"

DrawStorageArena gDrawStorageArenas[2];

static void LockArena(DrawStorageArena* arena) {
  while (arena->lock.exchange(1, std::memory_order_acquire) != 0) YieldThread();
}

static void UnlockArena(DrawStorageArena* arena) { arena->lock.store(0, std::memory_order_release); }

// Counts a refusal; true for the first three of its kind in the arena, which are logged.
static bool CountFailure(DrawStorageArena* arena, DrawStorageRefusal kind) {
  return arena->failures[kind].fetch_add(1) + 1 <= 3;
}

// Rounds up to whole 4 MB steps, so 5 MB becomes 8 MB; the 64-bit sum cannot wrap.
static uint32_t RoundUpToCommitStep(uint32_t bytes) {
  return (uint32_t)(((uint64_t)bytes + kDrawStorageCommitStep - 1) & ~(uint64_t)(kDrawStorageCommitStep - 1));
}

void* DrawStorageAlloc(DrawStorageArena* arena, uint32_t size) {
  // Tested before the rounding, whose + 15 could otherwise wrap a huge size to a small one. A size
  // of 20 becomes 32, and 0 becomes 16 so that each caller gets an address of its own.
  if (size > kDrawStorageReservation) return nullptr;
  size = size == 0 ? 16 : (size + 15) & ~15u;

  uint8_t* base = arena->base.load(std::memory_order_acquire);
  if (base == nullptr) {
    LockArena(arena);
    base = arena->base.load(std::memory_order_acquire);
    if (base == nullptr) {
      base = (uint8_t*)VmReserve(nullptr, kDrawStorageReservation, kVmNoAccess);
      if (base == nullptr) {
        UnlockArena(arena);
        if (CountFailure(arena, kRefusedReservation)) {
          LogMessage(kLogError, "render: no room for the draws' storage (%u MB)", kDrawStorageReservation >> 20);
        }
        return nullptr;
      }
      arena->base.store(base, std::memory_order_release);
    }
    UnlockArena(arena);
  }

  // Never advance past the reservation: a refused request leaves the count as it was, so the count
  // cannot wrap round into storage already handed out.
  uint32_t old = arena->used.load(std::memory_order_relaxed);
  do {
    // Written as a subtraction because old never exceeds the reservation, whereas old + size might
    // wrap. With 16 bytes left, a request for 32 is refused.
    if (size > kDrawStorageReservation - old) {
      if (CountFailure(arena, kRefusedOverFull)) {
        LogMessage(
            kLogWarning, "render: a frame's draws need over %u MB: some not drawn", kDrawStorageReservation >> 20);
      }
      return nullptr;
    }
  } while (!arena->used.compare_exchange_weak(old, old + size, std::memory_order_relaxed));
  uint32_t end = old + size;

  // The range already belongs to this thread, but its pages may not be usable yet. The acquire
  // pairs with the release store below, so a thread that sees the new count also sees the pages
  // committed.
  if (end > arena->committed.load(std::memory_order_acquire)) {
    LockArena(arena);
    uint32_t committed = arena->committed.load(std::memory_order_relaxed);
    if (end > committed) {
      uint32_t target = RoundUpToCommitStep(end);
      if (target > kDrawStorageReservation) target = kDrawStorageReservation;
      if (!VmCommit(base + committed, target - committed, kVmReadWrite)) {
        UnlockArena(arena);
        if (CountFailure(arena, kRefusedCommit)) {
          LogMessage(kLogError, "out of memory: Windows refused %u KB for the draws", (target - committed) / 1024);
          LogMemoryReport("refused");
        }
        // The claimed bytes stay counted until the reset; later requests lie beyond them and try
        // the commit again.
        return nullptr;
      }
      AdjustAllocatedKilobytes((int32_t)((target - committed) / 1024));
      arena->committed.store(target, std::memory_order_release);
    }
    UnlockArena(arena);
  }
  return base + old;
}

void ResetDrawStorage(DrawStorageArena* arena) {
  uint32_t used = arena->used.load(std::memory_order_relaxed);
  if (used > arena->highWater) arena->highWater = used;
  arena->used.store(0, std::memory_order_relaxed);
  arena->framesSinceTrim++;
  if (arena->framesSinceTrim < kDrawStorageTrimFrames) return;

  uint32_t highWater = arena->highWater;
  // Keeps a quarter more than the peak: 40 MB gives 50, rounded up to 52. With 64 MB committed the
  // excess of 12 MB is given back; at 60 MB the excess is just the 8 MB slack and stays, which
  // avoids giving back and committing again over small swings.
  uint32_t target = RoundUpToCommitStep(highWater + highWater / 4);
  if (target == 0) target = kDrawStorageCommitStep;
  uint8_t* base = arena->base.load(std::memory_order_relaxed);
  uint32_t committed = arena->committed.load(std::memory_order_relaxed);
  if (base != nullptr && committed > target && committed - target > kDrawStorageTrimSlack) {
    if (VmProtect(base + target, committed - target, kVmProtectDecommit)) {
      AdjustAllocatedKilobytes(-(int32_t)((committed - target) / 1024));
      arena->committed.store(target, std::memory_order_relaxed);
    }
  }
  arena->framesSinceTrim = 0;
  // The peak starts afresh, so one heavy frame affects only the trim that ends its own period.
  arena->highWater = 0;
}
