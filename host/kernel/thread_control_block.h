// The block each guest thread's fs: reads land in, laid out like the Xbox processor control region
// the game's code reads (+0x04, +0x20, +0x24, +0x28 and +0x58). One per thread, in the thread-local slot.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct ThreadControlBlock {
  uint32_t exceptionList;      // +0: -1, no handler
  uint32_t stackBase;          // +4: the end of the TLS data block
  uint32_t stackLimit;         // +8: its start
  uint32_t unused12[2];
  uint32_t self[3];            // +20, +24, +28: the block's own address
  uint32_t processorBlock;     // +32: the address of +40
  uint8_t irql;                // +36
  uint8_t unused37[3];
  uint32_t currentThread;      // +40: the thread's GuestThread
  uint8_t rest[1024 - 44];
};
static_assert(sizeof(ThreadControlBlock) == 1024, "the block is 1024 bytes");
static_assert(offsetof(ThreadControlBlock, stackBase) == 0x04, "read by the game through fs:");
static_assert(offsetof(ThreadControlBlock, processorBlock) == 0x20, "read by the game through fs:");
static_assert(offsetof(ThreadControlBlock, irql) == 0x24, "read by the game through fs:");
static_assert(offsetof(ThreadControlBlock, currentThread) == 0x28, "read by the game through fs:");

enum : uint32_t { kNoTlsStackOffset = 768 };

// Fills a block for a thread whose TLS data block is tlsData (size bytes), or that has none (0).
void InitThreadControlBlock(ThreadControlBlock* block, uint32_t tlsData, uint32_t tlsSize);

// A new zeroed block from PageAlloc, filled as above; null when memory is refused.
ThreadControlBlock* NewThreadControlBlock(uint32_t tlsData, uint32_t tlsSize);
