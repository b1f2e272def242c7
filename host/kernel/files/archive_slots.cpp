#include "archive_slots.h"

#include "object_names.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "vpf_archive.h"

enum : uint32_t { kArchiveSlotCount = 4 };

struct ArchiveSlot {
  char ntPath[kNtPathChars];  // the whole path, the key of every later ask; empty: a free slot
  uint8_t* copy;              // null when the load failed
  uint32_t size;
};

// Filled on the first open of each archive, without a lock (the game opens them from one thread).
static ArchiveSlot gArchiveSlots[kArchiveSlotCount];

// The whole file in a PageAlloc block, or null when it cannot be read whole.
static uint8_t* ReadWholeFile(const char* hostPath, uint32_t* size, uint32_t* capacity) {
  HostFile* file = nullptr;
  if (FileOpen(hostPath, kFileAccessRead, kFileOpenExisting, &file) != kFileOk) return nullptr;
  uint64_t length = FileSize(file);
  uint8_t* data = nullptr;
  uint32_t bytes = 0;
  if (length >= kVpfMinimumBytes && length < 0x7FFF0000u) data = (uint8_t*)PageAlloc((uint32_t)length);
  if (data != nullptr && (FileReadAt(file, data, (uint32_t)length, 0, &bytes) != kFileOk || bytes != length)) {
    PageFree(data, (uint32_t)length);
    data = nullptr;
  }
  FileClose(file);
  *size = *capacity = (uint32_t)length;
  return data;
}

static uint8_t* LoadSlot(const char* hostPath, const char* ntPath, uint32_t* size, const PagePatch* rows) {
  uint32_t capacity = 0;
  uint8_t* copy = ReadWholeFile(hostPath, size, &capacity);
  if (copy == nullptr) return nullptr;
  VpfLayout layout;
  if (!ReadVpfLayout(copy, *size, &layout)) {
    PageFree(copy, capacity);
    return nullptr;
  }
  PatchArchiveCopy(&copy, size, &capacity, ntPath, rows);
  return copy;
}

const uint8_t* LoadPatchedArchiveWithRows(const char* hostPath, const char* ntPath, uint32_t* size,
                                          const PagePatch* rows) {
  *size = 0;
  if (!ArchiveIsServedPatched(ntPath, rows)) return nullptr;
  ArchiveSlot* slot = nullptr;
  for (ArchiveSlot& candidate : gArchiveSlots) {
    if (candidate.ntPath[0] != 0 && StrCompare(candidate.ntPath, ntPath) == 0) {
      *size = candidate.size;
      return candidate.copy;
    }
    if (candidate.ntPath[0] == 0 && slot == nullptr) slot = &candidate;
  }
  if (slot == nullptr) return nullptr;
  StrCopyBounded(slot->ntPath, ntPath, sizeof(slot->ntPath));
  slot->copy = LoadSlot(hostPath, ntPath, &slot->size, rows);
  if (slot->copy == nullptr) slot->size = 0;
  *size = slot->size;
  return slot->copy;
}

const uint8_t* LoadPatchedArchive(const char* hostPath, const char* ntPath, uint32_t* size) {
  return LoadPatchedArchiveWithRows(hostPath, ntPath, size, kPagePatchRows);
}
