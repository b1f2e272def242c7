/*
 * Keeps block records in an unordered packed array, searched linearly by game address, with a
 * running sum of host block sizes that adding and taking adjust together.
 */
#include "allocation_records.h"

static int IndexOf(const AllocationRecords* records, uint32_t gameAddress) {
  // The newest blocks are the likeliest to be freed first.
  for (uint32_t i = records->used; i > 0; i--) {
    if (records->entries[i - 1].gameAddress == gameAddress) return (int)(i - 1);
  }
  return -1;
}

int AllocationRecordAdd(AllocationRecords* records, const AllocationRecord& record) {
  if (records->used >= kAllocationRecordCount) return 0;
  records->entries[records->used++] = record;
  records->hostBytes += record.hostBlockSize;
  return 1;
}

const AllocationRecord* AllocationRecordFind(const AllocationRecords* records, uint32_t gameAddress) {
  int index = IndexOf(records, gameAddress);
  return index < 0 ? nullptr : &records->entries[index];
}

int AllocationRecordTake(AllocationRecords* records, uint32_t gameAddress, AllocationRecord* out) {
  int index = IndexOf(records, gameAddress);
  if (index < 0) return 0;
  *out = records->entries[index];
  // The last record fills the gap, so out has to be copied first, and a pointer from an earlier
  // AllocationRecordFind may now show another block. Taking the last record just shrinks the
  // array.
  records->entries[index] = records->entries[--records->used];
  records->hostBytes -= out->hostBlockSize;
  return 1;
}

uint32_t AllocationRecordsTotalKb(const AllocationRecords* records) { return records->hostBytes / 1024; }
