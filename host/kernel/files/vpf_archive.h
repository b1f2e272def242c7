// The game's archive container (".vpf", little-endian): the reader's checks, and the copy of an
// archive in which the inner files that the page-patch rows name are served patched.
//   +0 the magic "VEXPLIN PLAXEN LIBRARY"; +44 the directory offset D.
//   D: the entry count N (1 to 4096); D + 4 the name table offset T; D + 16 N entries of 12 bytes
//      {key, data offset, data size}.
//   T: a count equal to N; T + 8 N name records {length L, L bytes of name and its NUL, a word};
//      the i-th name belongs to the entry with the i-th smallest data offset.
#pragma once

#include <stdint.h>

#include "page_patches.h"

enum : uint32_t {
  kVpfMinimumBytes = 64,
  kVpfDirectoryOffsetAt = 44,
  kVpfMaxEntries = 4096,
  kVpfEntriesAt = 16,  // from D
  kVpfEntryBytes = 12,
  kVpfNamesAt = 8,  // from T
  kVpfAppendAlignment = 2048,
};

struct VpfLayout {
  uint32_t directoryOffset;
  uint32_t entryCount;
  uint32_t nameTableOffset;
};

// Whether the bytes are an archive the host accepts: at least 64 of them, the magic, and every
// table inside them. The caller has read the whole file.
bool ReadVpfLayout(const uint8_t* data, uint32_t size, VpfLayout* out);

// An archive is served patched when its NT path ends with the suffix of a row, lies on the DVD
// ("\CdRom0\") and holds no "\sound" after its first 15 characters.
bool ArchiveIsServedPatched(const char* ntPath, const PagePatch* rows);

// Runs the rows' patches on the inner files they name (entries taken in the order of their data)
// and appends each result at the copy's end rounded up to 2048, rewriting its entry. The copy is
// from PageAlloc with the given capacity and grows when needed. Returns how many were patched.
uint32_t PatchArchiveCopy(uint8_t** copy, uint32_t* size, uint32_t* capacity, const char* ntPath,
                          const PagePatch* rows);
