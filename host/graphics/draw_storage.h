// The per-frame storage of the draws' vertex and index copies: one 256 MB address reservation per
// recorded frame, committed in 4 MB steps as a frame needs it, handed out by an interlocked
// count, emptied at every hand-over and trimmed back every 600 frames.
#pragma once

#include <stdint.h>

#include <atomic>

enum : uint32_t {
  kDrawStorageReservation = 0x10000000,
  kDrawStorageCommitStep = 0x400000,
  kDrawStorageTrimSlack = 0x800000,
  kDrawStorageTrimFrames = 600,
};

struct DrawStorageArena {
  std::atomic<uint8_t*> base;  // null until first use
  std::atomic<uint32_t> used;  // bytes handed out this frame; never past the reservation
  std::atomic<uint32_t> committed;
  uint32_t highWater;  // largest used since the last trim
  uint32_t framesSinceTrim;
  std::atomic<uint32_t> failures[3];  // by DrawStorageRefusal, only to limit the log lines
  std::atomic<uint32_t> lock;
};

// The kinds of refusal, each logged at most three times per arena.
enum DrawStorageRefusal : uint32_t { kRefusedReservation, kRefusedOverFull, kRefusedCommit };

extern DrawStorageArena gDrawStorageArenas[2];

// A 16-byte aligned block, or null. Safe from several threads at once.
void* DrawStorageAlloc(DrawStorageArena* arena, uint32_t size);

// Empties the arena for the next frame; every 600th reset gives back what the last frames did not use.
void ResetDrawStorage(DrawStorageArena* arena);
