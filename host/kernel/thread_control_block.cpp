/*
 * Fills the per-thread block in place or allocates one and fills it. Addresses are stored as
 * 32-bit numbers, so the block has to lie below 4 GB.
 */
#include "thread_control_block.h"

#include "platform.h"
#include "string_routines.h"

void InitThreadControlBlock(ThreadControlBlock* block, uint32_t tlsData, uint32_t tlsSize) {
  // Clearing comes first, since the lines below set only some fields.
  MemFill(block, 0, sizeof(*block));
  uint32_t address = (uint32_t)(uintptr_t)block;
  block->exceptionList = 0xFFFFFFFFu;
  if (tlsData != 0) {
    block->stackBase = tlsData + tlsSize;
    block->stackLimit = tlsData;
  } else {
    // Without TLS data, base and limit meet at one address inside the block itself, 768 bytes in.
    block->stackBase = address + kNoTlsStackOffset;
    block->stackLimit = address + kNoTlsStackOffset;
  }
  for (uint32_t& self : block->self) self = address;
  block->processorBlock = address + offsetof(ThreadControlBlock, currentThread);
}

ThreadControlBlock* NewThreadControlBlock(uint32_t tlsData, uint32_t tlsSize) {
  ThreadControlBlock* block = (ThreadControlBlock*)PageAlloc(sizeof(ThreadControlBlock));
  if (block != nullptr) InitThreadControlBlock(block, tlsData, tlsSize);
  return block;
}
