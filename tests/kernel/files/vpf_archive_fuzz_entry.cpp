/*
 * Runs one input through the archive reader and, if the reader accepts it, through the patcher
 * with rows that double an inner file. The input is first copied to page memory, because the
 * patcher may replace the block; pointer, used size and capacity are therefore passed by address
 * and the final pair is what gets freed. A patched copy that the reader refuses traps, which is
 * how a failure shows.
 */
#include "vpf_archive_fuzz_entry.h"

#include "kernel/files/vpf_archive.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

// Doubles the image, so that growing both the image and the archive's copy is exercised.
static uint8_t* DoubleImage(uint8_t* image, uint32_t* size, uint32_t* capacity, const PagePatch*) {
  uint32_t wanted = *size * 2;
  if (wanted > *capacity) {
    // The old block is freed with its old capacity, so the copy comes before the free and the new
    // capacity is stored last. If no page can be had, image and size stay as they were.
    uint8_t* bigger = (uint8_t*)PageAlloc(wanted + 4096);
    if (bigger == nullptr) return image;
    MemCopy(bigger, image, *size);
    PageFree(image, *capacity);
    image = bigger;
    *capacity = wanted + 4096;
  }
  MemCopy(image + *size, image, *size);
  *size = wanted;
  return image;
}

static const PagePatch kFuzzRows[] = {
    {"\\fuzz.vpf", "a", nullptr, nullptr, DoubleImage},
    {"\\fuzz.vpf", "gui\\menu.vqz", nullptr, nullptr, DoubleImage},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

int FuzzVpfArchive(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  uint32_t capacity = (uint32_t)size;
  uint8_t* copy = (uint8_t*)PageAlloc(capacity);
  if (copy == nullptr) return 0;
  MemCopy(copy, data, (uint32_t)size);
  uint32_t used = (uint32_t)size;
  VpfLayout layout;
  if (ReadVpfLayout(copy, used, &layout)) {
    PatchArchiveCopy(&copy, &used, &capacity, "\\Device\\CdRom0\\fuzz.vpf", kFuzzRows);
    // What the patcher made is an archive the reader still takes.
    if (!ReadVpfLayout(copy, used, &layout)) __builtin_trap();
  }
  PageFree(copy, capacity);
  return 0;
}
