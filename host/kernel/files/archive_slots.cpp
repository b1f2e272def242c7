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

// Filled on the first open of each archive. The game's threads open archives at once, so the choice
// of a slot and its load happen under the lock: a second ask waits for the copy instead of taking
// an empty slot's answer or a slot of its own.
static ArchiveSlot gArchiveSlots[kArchiveSlotCount];
static HostLock gArchiveSlotLock;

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
  // A path no slot could keep whole would never be found again: such an archive is served as it is.
  if (StrLength(ntPath) >= kNtPathChars) return nullptr;
  HostLockEnter(&gArchiveSlotLock);
  ArchiveSlot* slot = nullptr;
  ArchiveSlot* found = nullptr;
  for (ArchiveSlot& candidate : gArchiveSlots) {
    if (candidate.ntPath[0] != 0 && StrCompare(candidate.ntPath, ntPath) == 0) {
      found = &candidate;
      break;
    }
    if (candidate.ntPath[0] == 0 && slot == nullptr) slot = &candidate;
  }
  if (found == nullptr && slot != nullptr) {
    uint32_t loaded = 0;
    uint8_t* copy = LoadSlot(hostPath, ntPath, &loaded, rows);
    slot->copy = copy;
    slot->size = copy != nullptr ? loaded : 0;
    StrCopyBounded(slot->ntPath, ntPath, sizeof(slot->ntPath));
    found = slot;
  }
  const uint8_t* copy = nullptr;
  if (found != nullptr) {
    copy = found->copy;
    *size = found->size;
  }
  HostLockLeave(&gArchiveSlotLock);
  return copy;
}

const uint8_t* LoadPatchedArchive(const char* hostPath, const char* ntPath, uint32_t* size) {
  return LoadPatchedArchiveWithRows(hostPath, ntPath, size, kPagePatchRows);
}
