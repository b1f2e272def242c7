// The setup's ZIP reader: archives held whole in memory (the installer's own payload, Python's archive and
// the library wheels). It finds the end record, walks the central directory and extracts one entry at a
// time, stored or deflated, checking the sizes and the CRC-32. Only the central directory's sizes and
// offsets are trusted; every position is checked against the image before it is read. No ZIP64, spanned
// archives or encryption: such an archive fails the checks. Memory comes from the caller's allocator
// (the setup has no C runtime).
#pragma once

#include <stddef.h>
#include <stdint.h>

struct ZipArchive {
  const uint8_t* image;
  uint64_t imageSize;
  uint64_t directoryStart;  // offset in the image
  uint64_t base;            // offset in the image of the archive's first byte (an installer's own bytes come first)
  uint32_t entryCount;      // as the end record says
};

constexpr uint32_t kZipNameKept = 519;

struct ZipEntry {
  char name[kZipNameKept + 1];  // NUL-terminated, '\' turned into '/'
  uint32_t method;
  uint32_t crc32;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
  uint64_t localHeader;       // base + the stored offset
  uint32_t storedNameLength;  // more than the kept name's length when it was cut or holds a NUL
  bool directory;             // the kept name ends with '/'
};

enum ZipResult : int32_t {
  kZipOk = 0,
  kZipBadLocalHeader = -20,  // outside the image or the wrong signature
  kZipDataOutside = -21,     // the data runs past the end of the image
  kZipStoredSizes = -22,     // a stored entry whose two sizes differ
  kZipInflatedSize = -23,    // a deflated entry that did not give exactly its uncompressed size
  kZipMethod = -24,          // neither stored nor deflated
  kZipCrc = -25,             // CRC-32 mismatch
  // Any other value is the inflater's own (zlib's Z_MEM_ERROR, −4, also when a buffer cannot be had).
};

// The caller's memory: blocks of any size, nullptr when there is none.
struct ZipAllocator {
  void* (*allocate)(void* context, uint64_t bytes);
  void (*release)(void* context, void* block);
  void* context;
};

bool ZipOpen(ZipArchive* archive, const uint8_t* image, uint64_t size);
// The cursor starts at 0; false at the end of the directory (or at a broken record).
bool ZipNextEntry(const ZipArchive* archive, uint64_t* cursor, ZipEntry* entry);
// Output holds the entry's uncompressed size; the allocator serves the inflater's state.
int32_t ZipExtractEntry(const ZipArchive* archive, const ZipEntry* entry, uint8_t* output,
                        const ZipAllocator* allocator);
// Extracts into a new block of the uncompressed size + 1 (counted in 64 bits), handed to the caller in
// *data on success and released on failure.
int32_t ZipExtractNew(const ZipArchive* archive, const ZipEntry* entry, const ZipAllocator* allocator, uint8_t** data);
