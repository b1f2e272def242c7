// The record of every block the kernel hands the game (pool, contiguous, system and device memory,
// counted strings): what the game got, what it asked for, and the host block behind it. The caller
// holds the global lock around every call.
#pragma once

#include <stdint.h>

struct AllocationRecord {
  uint32_t gameAddress;  // the address handed to the game
  uint32_t requestedSize;
  uint32_t hostBlock;
  uint32_t hostBlockSize;
};

enum : uint32_t { kAllocationRecordCount = 8192 };

// Zero-initialised is empty. Records are kept packed at the front.
struct AllocationRecords {
  AllocationRecord entries[kAllocationRecordCount];
  uint32_t used;
  uint32_t hostBytes;  // the sum of the recorded host block sizes
};

// 0 when the table is full: the memory is still handed out, unrecorded.
int AllocationRecordAdd(AllocationRecords* records, const AllocationRecord& record);
// Null when no record has that game address.
const AllocationRecord* AllocationRecordFind(const AllocationRecords* records, uint32_t gameAddress);
// Removes the record of that game address into out; 0 when there is none.
int AllocationRecordTake(AllocationRecords* records, uint32_t gameAddress, AllocationRecord* out);
uint32_t AllocationRecordsTotalKb(const AllocationRecords* records);
