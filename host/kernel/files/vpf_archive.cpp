/*
 * Checks the tables of a game archive held in memory and builds the copy in which chosen inner
 * files are replaced by patched ones. ReadVpfLayout proves that the directory and the name table
 * lie inside the data, and PatchArchiveCopy walks them relying on that. A patched file goes behind
 * the archive's existing bytes, and its directory entry is then pointed at the new place.
 * Appending can move the copy to a larger buffer, so positions are held as offsets and the buffer
 * pointer is read again on each use.
 */
#include "vpf_archive.h"

#include "file_system_text.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

static const char kVpfMagic[] = "VEXPLIN PLAXEN LIBRARY";

// Copied byte by byte because a field may be unaligned: name records have arbitrary lengths.
static uint32_t Read32(const uint8_t* data, uint32_t at) {
  uint32_t value;
  MemCopy(&value, data + at, 4);
  return value;
}

static void Write32(uint8_t* data, uint32_t at, uint32_t value) { MemCopy(data + at, &value, 4); }

bool ReadVpfLayout(const uint8_t* data, uint32_t size, VpfLayout* out) {
  if (size < kVpfMinimumBytes || MemCompare(data, kVpfMagic, sizeof(kVpfMagic) - 1) != 0) return false;
  // The offsets are widened to 64 bits so that a value near 2^32 cannot wrap in the sums below and
  // pass the size checks.
  uint64_t directory = Read32(data, kVpfDirectoryOffsetAt);
  if (directory + kVpfEntriesAt > size) return false;
  uint32_t count = Read32(data, (uint32_t)directory);
  uint64_t names = Read32(data, (uint32_t)directory + 4);
  if (count == 0 || count > kVpfMaxEntries) return false;
  if (directory + kVpfEntriesAt + (uint64_t)count * kVpfEntryBytes > size) return false;
  if (names + kVpfNamesAt > size || Read32(data, (uint32_t)names) != count) return false;
  uint64_t record = names + kVpfNamesAt;
  for (uint32_t i = 0; i < count; i++) {
    if (record + 4 > size) return false;
    // A record is a 4-byte length, the name and a 4-byte word. A length of 6 therefore moves on by
    // 14 bytes. Walking all of the records here lets PatchArchiveCopy repeat the walk without
    // bounds checks.
    record += 8 + (uint64_t)Read32(data, (uint32_t)record);
    if (record > size) return false;
  }
  // The result is written only after every check has passed, so a refused archive leaves it
  // untouched.
  out->directoryOffset = (uint32_t)directory;
  out->entryCount = count;
  out->nameTableOffset = (uint32_t)names;
  return true;
}

bool ArchiveIsServedPatched(const char* ntPath, const PagePatch* rows) {
  bool named = false;
  // The row list ends at the row whose archiveSuffix is null.
  for (const PagePatch* row = rows; row->archiveSuffix != nullptr && !named; row++) {
    named = EndsWithNoCase(ntPath, row->archiveSuffix);
  }
  if (!named || StrFind(ntPath, "\\CdRom0\\") == nullptr) return false;
  // The sound archives are read as they are, whatever their names.
  return StrLength(ntPath) <= 15 || StrFind(ntPath + 15, "\\sound") == nullptr;
}

static uint32_t EntryAt(const VpfLayout& layout, uint32_t index) {
  return layout.directoryOffset + kVpfEntriesAt + index * kVpfEntryBytes;
}

// The entries' indexes in the order of their data offsets; equal offsets keep their order.
static uint32_t* OrderByDataOffset(const uint8_t* data, const VpfLayout& layout) {
  uint32_t* order = (uint32_t*)PageAlloc(layout.entryCount * 4);
  if (order == nullptr) return nullptr;
  // An insertion sort over indexes. Data offsets 4096, 2048, 2048 give the order 1, 2, 0: the
  // strict comparison stops at an equal offset, which keeps entry 1 ahead of entry 2.
  for (uint32_t i = 0; i < layout.entryCount; i++) {
    uint32_t offset = Read32(data, EntryAt(layout, i) + 4);
    uint32_t at = i;
    // Archives list their data in order already, so this rarely moves anything.
    while (at > 0 && Read32(data, EntryAt(layout, order[at - 1]) + 4) > offset) {
      order[at] = order[at - 1];
      at--;
    }
    order[at] = i;
  }
  return order;
}

// The stored length counts the NUL, so an 11-character innerFile needs a length of 12, and the
// comparison covers the NUL too. The archive suffix ignores case, but the inner name must match
// exactly.
static bool RowNamesFile(const PagePatch* row, const char* ntPath, const uint8_t* name, uint32_t length) {
  return EndsWithNoCase(ntPath, row->archiveSuffix) && length == StrLength(row->innerFile) + 1 &&
         MemCompare(name, row->innerFile, length) == 0;
}

// Appends the patched image at the copy's end rounded up to 2048; 0 when there is no room.
static bool AppendToCopy(uint8_t** copy, uint32_t* size, uint32_t* capacity, const uint8_t* image, uint32_t used,
                         uint32_t* place) {
  // Rounds up to a multiple of 2048: a size of 5000 gives 6144, while 4096 stays 4096.
  uint64_t at = ((uint64_t)*size + kVpfAppendAlignment - 1) & ~(uint64_t)(kVpfAppendAlignment - 1);
  uint64_t needed = at + used;
  // This limit also keeps the growth below within 32 bits: 0x7FFF0000 + 65536 is 0x80000000.
  if (needed > 0x7FFF0000u) return false;
  if (needed > *capacity) {
    // The extra 64 KiB lets small later appends fit without another move.
    uint32_t grown = (uint32_t)needed + 65536;
    uint8_t* bigger = (uint8_t*)PageAlloc(grown);
    if (bigger == nullptr) return false;
    // The old buffer is released only once its bytes are copied. If the allocation fails, the
    // caller's copy stays whole. After a move, any pointer into the old buffer is dead.
    MemCopy(bigger, *copy, *size);
    PageFree(*copy, *capacity);
    *copy = bigger;
    *capacity = grown;
  }
  MemFill(*copy + *size, 0, (uint32_t)at - *size);
  MemCopy(*copy + at, image, used);
  *size = (uint32_t)needed;
  *place = (uint32_t)at;
  return true;
}

uint32_t PatchArchiveCopy(uint8_t** copy, uint32_t* size, uint32_t* capacity, const char* ntPath,
                          const PagePatch* rows) {
  VpfLayout layout;
  if (!ReadVpfLayout(*copy, *size, &layout)) return 0;
  uint32_t* order = OrderByDataOffset(*copy, layout);
  if (order == nullptr) return 0;
  // The archive's own bytes never move: appends go behind them, so offsets into them stay good.
  const uint32_t archiveSize = *size;
  uint32_t patched = 0;
  uint32_t record = layout.nameTableOffset + kVpfNamesAt;
  for (uint32_t i = 0; i < layout.entryCount; i++) {
    uint32_t length = Read32(*copy, record);
    uint32_t nameAt = record + 4;
    // Moved on before any continue below, so a skipped file does not put the walk out of step.
    record += 8 + length;
    bool named = false;
    for (const PagePatch* row = rows; row->archiveSuffix != nullptr && !named; row++) {
      named = RowNamesFile(row, ntPath, *copy + nameAt, length);
    }
    if (!named) continue;
    // The order was taken before any entry was rewritten, so files already moved to the end do not
    // upset the pairing of names with entries.
    uint32_t entry = EntryAt(layout, order[i]);
    uint32_t offset = Read32(*copy, entry + 4);
    uint32_t dataSize = Read32(*copy, entry + 8);
    // The second test keeps dataSize + 4096 from overflowing the 32-bit capacity.
    if ((uint64_t)offset + dataSize > archiveSize || dataSize > 0x7FFF0000u - 4096) {
      LogMessage(
          kLogWarning, "archive %s: %s lies outside the archive; served as it is", ntPath, (const char*)*copy + nameAt);
      continue;
    }
    uint32_t capacityOfImage = dataSize + 4096;
    uint32_t used = dataSize;
    uint8_t* image = (uint8_t*)PageAlloc(capacityOfImage);
    if (image == nullptr) continue;
    MemCopy(image, *copy + offset, dataSize);
    // Several rows may name the same file, and each patch then works on the result of the one
    // before. A patch may change the image pointer, the used size and the capacity. A null result
    // ends the chain and leaves the entry pointing at the original data.
    for (const PagePatch* row = rows; row->archiveSuffix != nullptr && image != nullptr; row++) {
      if (RowNamesFile(row, ntPath, *copy + nameAt, length)) image = row->patch(image, &used, &capacityOfImage, row);
    }
    uint32_t place = 0;
    if (image != nullptr && AppendToCopy(copy, size, capacity, image, used, &place)) {
      // The entry changes only after the append has succeeded, and through *copy, which the append
      // may have replaced.
      Write32(*copy, entry + 4, place);
      Write32(*copy, entry + 8, used);
      patched++;
    }
    if (image != nullptr) PageFree(image, capacityOfImage);
  }
  PageFree(order, layout.entryCount * 4);
  return patched;
}
