/*
 * Turns the raw bytes of an XBE file into checked header fields and section records. ReadXbeHeader
 * must accept the file first: the other functions take its header and rely on the header size and
 * section table it has checked. The loader then reads the sections one by one, tests each with
 * XbeSectionFits before copying it, and looks up its name with XbeNameAt. Nothing here keeps state
 * or writes to the image.
 */
#include "xbe_format.h"

#include "runtime/string_routines.h"

static uint32_t Read32(const uint8_t* at) {
  return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

// Whether [address, address + size) of the image lies in the first limit bytes of the file.
static bool InFile(uint32_t address, uint64_t size, uint32_t limit) {
  if (address < kXbeBase) return false;
  // The 64-bit sum cannot wrap, so a huge size fails the test instead of passing as a small one.
  uint64_t offset = address - kXbeBase;
  return offset + size <= limit;
}

enum : uint32_t { kCertificateTitleId = 8, kCertificateTitleName = 12 };

XbeHeaderResult ReadXbeHeader(const uint8_t* file, uint32_t fileSize, XbeHeader* out) {
  // Cleared first, so a failed read leaves zeros in the fields it did not reach. On
  // kXbeUnexpectedBase the base is already set, and the loader logs it.
  MemFill(out, 0, sizeof(*out));
  if (fileSize < kXbeMinimumFileSize || MemCompare(file, "XBEH", 4) != 0) return kXbeNotAnXbe;
  out->base = Read32(file + 0x104);
  if (out->base != kXbeBase) return kXbeUnexpectedBase;
  out->headerSize = Read32(file + 0x108);
  out->imageSize = Read32(file + 0x10C);
  out->certificate = Read32(file + 0x118);
  out->sectionCount = Read32(file + 0x11C);
  out->sectionHeaders = Read32(file + 0x120);
  out->tlsDirectory = Read32(file + 0x12C);

  // The thunk address tells which pair scrambled them: only the right one lands inside the image.
  uint32_t entry = Read32(file + 0x128);
  uint32_t thunks = Read32(file + 0x158);
  out->kernelThunks = thunks ^ kXbeRetailThunkKey;
  out->entryPoint = entry ^ kXbeRetailEntryKey;
  // Unsigned subtraction makes one test cover both ends: 0x8000 - 0x10000 wraps to 0xFFFF8000, far
  // above an accepted image size.
  if (out->kernelThunks - kXbeBase >= out->imageSize) {
    out->debugKeys = 1;
    out->kernelThunks = thunks ^ kXbeDebugThunkKey;
    out->entryPoint = entry ^ kXbeDebugEntryKey;
  }

  // The headers are copied whole to the base, and the loader reads its tables from that copy.
  if (out->headerSize < kXbeImageHeaderSize || out->headerSize > fileSize) return kXbeNotAnXbe;
  if (out->headerSize > XbeMappedSize(*out)) return kXbeNotAnXbe;
  // Both are called or walked later: they must lie in the image whichever pair was right.
  if (out->kernelThunks - kXbeBase >= out->imageSize || out->entryPoint - kXbeBase >= out->imageSize) {
    return kXbeNotAnXbe;
  }
  if (!InFile(out->certificate, kCertificateTitleName + 2 * kXbeTitleNameMaxChars, out->headerSize))
    return kXbeNotAnXbe;
  // The count comes from the file; in 32 bits, count times 56 could wrap to a small product.
  if (!InFile(out->sectionHeaders, (uint64_t)out->sectionCount * kXbeSectionHeaderSize, out->headerSize)) {
    return kXbeNotAnXbe;
  }
  const uint8_t* certificate = file + (out->certificate - kXbeBase);
  out->titleId = Read32(certificate + kCertificateTitleId);
  uint32_t length = 0;
  for (; length < kXbeTitleNameMaxChars; length++) {
    const uint8_t* unit = certificate + kCertificateTitleName + 2 * length;
    if (unit[0] == 0) break;
    out->titleName[length] = (char)unit[0];  // the low byte of each UTF-16 unit
  }
  out->titleName[length] = 0;
  return kXbeHeaderOk;
}

uint32_t XbeMappedSize(const XbeHeader& header) {
  // 0x1801 becomes 0x2000. Sizes within the last page below 4 GB would round to 2^32, so the
  // result stops at 0xFFFFF000.
  uint64_t rounded = ((uint64_t)header.imageSize + 4095u) & ~(uint64_t)4095u;
  return rounded > 0xFFFFF000u ? 0xFFFFF000u : (uint32_t)rounded;
}

// index must be below sectionCount. The fields come back unchecked.
XbeSection ReadXbeSection(const uint8_t* file, const XbeHeader& header, uint32_t index) {
  const uint8_t* at = file + (header.sectionHeaders - kXbeBase) + index * kXbeSectionHeaderSize;
  XbeSection section;
  section.flags = Read32(at);
  section.virtualAddress = Read32(at + 4);
  section.virtualSize = Read32(at + 8);
  section.rawOffset = Read32(at + 12);
  section.rawSize = Read32(at + 16);
  section.nameAddress = Read32(at + 20);
  return section;
}

bool XbeSectionFits(const XbeSection& section, uint32_t mappedSize, uint32_t fileSize) {
  if (section.virtualAddress < kXbeBase) return false;
  // In 32 bits, 0xFFFFF000 + 0x2000 would wrap to 0x1000 and pass.
  if ((uint64_t)section.virtualAddress + section.virtualSize > (uint64_t)kXbeBase + mappedSize) return false;
  return (uint64_t)section.rawOffset + section.rawSize <= fileSize;
}

void XbeNameAt(const uint8_t* file, const XbeHeader& header, uint32_t address, char* out, uint32_t size) {
  if (size == 0) return;
  uint32_t length = 0;
  if (address >= kXbeBase && address - kXbeBase < header.headerSize) {
    const char* name = (const char*)file + (address - kXbeBase);
    uint32_t room = header.headerSize - (address - kXbeBase);
    while (length < room && name[length] != 0) length++;
    // The NUL must come before the headers end, or the name counts as missing.
    if (length < room) {
      StrCopyBounded(out, name, size);
      return;
    }
  }
  StrCopyBounded(out, "?", size);
}
