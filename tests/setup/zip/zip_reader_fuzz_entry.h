// One image through the ZIP reader as the setup uses it (open, walk, extract every entry, build each
// target path), as the fuzzer and the mutation test feed it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "zip/zip_reader.h"

// The tests' allocator: the C heap, refusing blocks over its limit or beyond a number of blocks, and
// counting what is still out.
struct TestAllocator {
  uint64_t limit;
  uint32_t blocksLeft;
  uint64_t largestAsked;
  int64_t outstanding;
  uint32_t refusals;
};
TestAllocator AllocatorBudget(uint64_t limit, uint32_t blocks = ~0u);
ZipAllocator TestAllocatorFor(TestAllocator* state);

int FuzzZipArchive(const uint8_t* data, size_t size);
