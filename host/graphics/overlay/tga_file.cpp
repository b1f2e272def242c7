/*
 * Loads one picture in a fixed order: header, checks, allocation, pixels, row order. The file is
 * closed on every path once it is open, and out gets the pixels only after a complete read, from
 * when the caller holds them.
 */
#include "tga_file.h"

#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

enum : uint32_t { kTgaMemoryWarnings = 3 };

static uint32_t gTgaMemoryWarnings;

static void ReverseRows(uint32_t* pixels, uint32_t width, uint32_t height) {
  // Needs a height of at least 1, or height - 1 would wrap. With 5 rows, 0 and 4 then 1 and 3
  // change places, and row 2 stays.
  for (uint32_t top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
    uint32_t* a = pixels + (uint64_t)top * width;
    uint32_t* b = pixels + (uint64_t)bottom * width;
    for (uint32_t x = 0; x < width; x++) {
      uint32_t swap = a[x];
      a[x] = b[x];
      b[x] = swap;
    }
  }
}

int ReadTga(const char* path, HostPicture* out) {
  *out = {};
  HostFile* file = nullptr;
  if (FileOpen(path, kFileAccessRead, kFileOpenExisting, &file) != kFileOk) return 0;
  uint8_t header[kTgaHeaderBytes];
  uint32_t bytesRead = 0;
  if (FileReadAt(file, header, sizeof(header), 0, &bytesRead) != kFileOk) bytesRead = 0;
  // Sizes are stored low byte first: 0x80, 0x02 is 640.
  uint32_t width = header[12] | (uint32_t)header[13] << 8;
  uint32_t height = header[14] | (uint32_t)header[15] << 8;
  // The side limits come before the product, which therefore fits in 32 bits; the texel limit then
  // holds the allocation to 64 MB.
  if (bytesRead != sizeof(header) || header[2] != kTgaTrueColour || header[16] != 32 || width < 1 ||
      width > kTgaLargestSide || height < 1 || height > kTgaLargestSide || width * height > kTgaLargestTexelCount) {
    FileClose(file);
    return 0;
  }
  uint32_t bytes = width * height * 4;
  uint32_t* pixels = (uint32_t*)PageAlloc(bytes);
  if (pixels == nullptr) {
    if (gTgaMemoryWarnings++ < kTgaMemoryWarnings) {
      LogMessage(kLogWarning, "render: no memory for picture %s (%u KB): it is not shown", path, bytes / 1024);
    }
    FileClose(file);
    return 0;
  }
  // The ID field is skipped; a colour map is not expected.
  if (FileReadAt(file, pixels, bytes, kTgaHeaderBytes + header[0], &bytesRead) != kFileOk) bytesRead = 0;
  FileClose(file);
  // A short pixel block would be drawn half empty: the picture counts as missing.
  if (bytesRead != bytes) {
    PageFree(pixels, bytes);
    return 0;
  }
  if ((header[17] & kTgaTopLeftOrigin) != 0 && height > 1) ReverseRows(pixels, width, height);
  *out = {width, height, pixels};
  return 1;
}
