/*
 * Feeds one byte image through open, walk, extract and target-path building, and traps when a
 * result breaks one of its rules, so that a wrong answer ends the run like a crash. The budgeted
 * allocator is also used by the reader's own tests: a TestAllocator holds the limits and counters,
 * and must outlive the ZipAllocator that points to it.
 */
#include "zip_reader_fuzz_entry.h"

#include <stdlib.h>
#include <string.h>

#include "zip/entry_names.h"

static void* TestAllocate(void* context, uint64_t bytes) {
  TestAllocator* state = (TestAllocator*)context;
  // Noted before the limits are checked, so that a refused request shows in largestAsked too.
  if (bytes > state->largestAsked) state->largestAsked = bytes;
  if (bytes > state->limit || state->blocksLeft == 0) {
    state->refusals++;
    return nullptr;
  }
  // malloc(0) may return null, which the caller would take for a refusal.
  void* block = malloc(bytes == 0 ? 1 : (size_t)bytes);
  if (block != nullptr) state->outstanding++, state->blocksLeft--;
  return block;
}

static void TestRelease(void* context, void* block) {
  TestAllocator* state = (TestAllocator*)context;
  if (block == nullptr) return;
  state->outstanding--;
  free(block);
}

TestAllocator AllocatorBudget(uint64_t limit, uint32_t blocks) { return {limit, blocks, 0, 0, 0}; }

ZipAllocator TestAllocatorFor(TestAllocator* state) { return {TestAllocate, TestRelease, state}; }

int FuzzZipArchive(const uint8_t* data, size_t size) {
  // An exact copy on the heap, so that a read past the image is a read past the block.
  uint8_t* image = (uint8_t*)malloc(size == 0 ? 1 : size);
  memcpy(image, data, size);
  TestAllocator state = AllocatorBudget(64u << 20);
  ZipAllocator allocator = TestAllocatorFor(&state);
  ZipArchive archive;
  if (ZipOpen(&archive, image, size)) {
    if (archive.base > archive.directoryStart || archive.directoryStart > size) __builtin_trap();
    uint64_t cursor = 0;
    ZipEntry entry;
    for (uint32_t walked = 0; ZipNextEntry(&archive, &cursor, &entry); walked++) {
      // For a 100-byte image 100 / 46 is 2: entries with index 0 to 2 pass, index 3 traps.
      if (cursor > size + 3 * 65535u + 46u || walked > size / 46) __builtin_trap();
      if (strlen(entry.name) > kZipNameKept) __builtin_trap();
      uint8_t* bytes = nullptr;
      int32_t result = ZipExtractNew(&archive, &entry, &allocator, &bytes);
      if ((result == kZipOk) != (bytes != nullptr)) __builtin_trap();
      // After a failed extraction bytes is null, which TestRelease ignores without lowering
      // outstanding.
      allocator.release(allocator.context, bytes);
      char16_t target[kEntryPathLongest + 1];
      if (EntryNameWritable(entry.name)) {
        EntryTargetPath(
            u"C:\\Games\\The Quimbles Kerbwick", entry.name, entry.storedNameLength, target, kEntryPathLongest + 1);
      }
    }
  }
  if (state.outstanding != 0) __builtin_trap();
  free(image);
  return 0;
}
