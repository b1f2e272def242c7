/*
 * Reads an XBE file into a temporary buffer and builds the runnable image at 0x10000. LoadXbe
 * checks the header, has PrepareImageArea save the host's header page and clear the range, then
 * copies the game's headers, rebuilds the Windows header and copies the sections. That order
 * matters, since each step writes over what the one before it left. gHostHeader carries the saved
 * page from PrepareImageArea to RebuildPeHeader.
 */
#include "xbe_loader.h"

#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "xbe_format.h"

XbeImageInfo gXbeImage;

enum : uint32_t { kImageAreaMaximum = 0x301000, kHostHeaderBytes = 4096 };

// The host's own first page as the system loaded it, kept before the game's headers replace it.
static uint8_t gHostHeader[kHostHeaderBytes];

static uint8_t* ImageAt(uint32_t address) { return (uint8_t*)(uintptr_t)address; }

static uint32_t Read16(const uint8_t* at) { return (uint32_t)at[0] | (uint32_t)at[1] << 8; }
static uint32_t Read32(const uint8_t* at) { return Read16(at) | Read16(at + 2) << 16; }

int PrepareImageArea(uint32_t address, uint32_t size) {
  if (address != kXbeBase || size > kImageAreaMaximum) return 0;
  // Must come before the fill below, which wipes the page. It also happens for size 0, where
  // nothing else is touched.
  MemCopy(gHostHeader, ImageAt(address), kHostHeaderBytes);
  if (size == 0) return 1;
  if (!VmProtect(ImageAt(address), size, kVmExecuteReadWrite)) return 0;
  MemFill(ImageAt(address), 0, size);
  return 1;
}

void RebuildPeHeader(uint32_t headerSize, uint32_t room) {
  // The DOS header's field at 0x3C holds the offset of the PE header.
  uint32_t windowsHeader = Read32(gHostHeader + 0x3C);
  uint32_t length = 0;
  // Keeps the 24 bytes of signature and file header inside the saved page before their fields are
  // read.
  if (windowsHeader <= kHostHeaderBytes - 24) {
    // Signature and file header, the optional header, then 40 bytes per section.
    const uint8_t* header = gHostHeader + windowsHeader;
    // With 5 sections and a 224-byte optional header: 24 + 224 + 200 = 448 bytes.
    length = 24 + Read16(header + 20) + 40 * Read16(header + 6);
  }
  // The copy starts on the next multiple of 64 after the game's headers: a header size of 0x345
  // gives 0x380.
  uint32_t target = (headerSize + 63u) & ~63u;
  if (room > kHostHeaderBytes) room = kHostHeaderBytes;
  if (length == 0 || (uint64_t)target + length > room || (uint64_t)windowsHeader + length > kHostHeaderBytes) {
    LogMessage(kLogWarning, "no room to rebuild the Windows header (xbe header %x, pe %x)", headerSize, length);
    return;
  }
  MemCopy(ImageAt(kXbeBase + target), gHostHeader + windowsHeader, length);
  ImageAt(kXbeBase)[0] = 'M';
  ImageAt(kXbeBase)[1] = 'Z';
  MemCopy(ImageAt(kXbeBase + 0x3C), &target, 4);
  LogMessage(kLogInfo, "rebuilt Windows image header at %08x (%u bytes)", kXbeBase + target, length);
}

// The bytes of the header page before the first section that starts in it: a rebuilt header there
// would be copied over by the section.
static uint32_t HeaderPageRoom(const uint8_t* file, const XbeHeader& header) {
  uint32_t room = kHostHeaderBytes;
  for (uint32_t i = 0; i < header.sectionCount; i++) {
    XbeSection section = ReadXbeSection(file, header, i);
    // An empty section copies no bytes, so it cannot overwrite the rebuilt header.
    if (section.virtualSize == 0) continue;
    // A section at 0x10C00 leaves 0xC00 bytes, one at 0x11000 leaves the whole page. One below the
    // base leaves none, and CopySections rejects it later.
    uint32_t start = section.virtualAddress < kXbeBase ? 0 : section.virtualAddress - kXbeBase;
    if (start < room) room = start;
  }
  return room;
}

// Copies the sections into the prepared image; 0 after logging the first bad one.
static int CopySections(const uint8_t* file, uint32_t fileSize, const XbeHeader& header, uint32_t mappedSize) {
  for (uint32_t i = 0; i < header.sectionCount; i++) {
    XbeSection section = ReadXbeSection(file, header, i);
    char name[64];
    XbeNameAt(file, header, section.nameAddress, name, sizeof(name));
    if (!XbeSectionFits(section, mappedSize, fileSize)) {
      LogMessage(kLogError, "bad section %s", name);
      return 0;
    }
    // With 0x200 raw bytes and a virtual size of 0x1000, 0x200 are copied and 0xE00 zeroed. Raw
    // bytes beyond the virtual size are dropped, so they cannot run into the next section.
    uint32_t copied = section.rawSize < section.virtualSize ? section.rawSize : section.virtualSize;
    MemCopy(ImageAt(section.virtualAddress), file + section.rawOffset, copied);
    MemFill(ImageAt(section.virtualAddress + copied), 0, section.virtualSize - copied);
    if (Verbosity() > 2) {
      LogMessage(kLogTrace,
                 "  section %-9s %08x-%08x flags %x",
                 name,
                 section.virtualAddress,
                 section.virtualAddress + section.virtualSize,
                 section.flags);
    }
  }
  return 1;
}

int LoadXbe(const char* path, XbeImageInfo* out) {
  HostFile* handle = nullptr;
  if (FileOpen(path, kFileAccessRead, kFileOpenExisting, &handle) != kFileOk) {
    LogMessage(kLogError, "cannot open %s", path);
    return 0;
  }
  uint64_t size = FileSize(handle);
  uint8_t* file = nullptr;
  uint32_t fileSize = 0;
  // A file outside these limits is never read; file stays null and the result is reported as not
  // an XBE.
  if (size >= kXbeMinimumFileSize && size <= kXbeMaximumFileSize) {
    fileSize = (uint32_t)size;
    file = (uint8_t*)PageAlloc(fileSize);
  }
  uint32_t read = 0;
  bool whole = file != nullptr && FileReadAt(handle, file, fileSize, 0, &read) == kFileOk && read == fileSize;
  FileClose(handle);

  XbeHeader header;
  // When the read failed, header stays unset, and the branch for kXbeNotAnXbe does not read it.
  XbeHeaderResult result = whole ? ReadXbeHeader(file, fileSize, &header) : kXbeNotAnXbe;
  int loaded = 0;
  if (result == kXbeNotAnXbe) {
    LogMessage(kLogError, "%s is not an XBE file", path);
  } else if (result == kXbeUnexpectedBase) {
    LogMessage(kLogError, "unexpected XBE base %08x", header.base);
  } else {
    if (header.debugKeys) LogMessage(kLogWarning, "debug-keyed XBE");
    uint32_t mappedSize = XbeMappedSize(header);
    if (!PrepareImageArea(kXbeBase, mappedSize)) {
      LogMessage(kLogError, "could not map %u bytes at %08x", mappedSize, kXbeBase);
    } else {
      MemCopy(ImageAt(kXbeBase), file, header.headerSize);
      // Has to follow the header copy, which would otherwise overwrite the MZ mark and the offset
      // at 0x3C.
      RebuildPeHeader(header.headerSize, HeaderPageRoom(file, header));
      if (CopySections(file, fileSize, header, mappedSize)) {
        // out is written only once all sections are in place; a failed load leaves it as it was,
        // though the image area may already be partly filled.
        out->imageBase = kXbeBase;
        out->mappedSize = mappedSize;
        out->entryPoint = header.entryPoint;
        out->kernelThunks = header.kernelThunks;
        out->tlsDirectory = header.tlsDirectory;
        out->certificate = header.certificate;
        out->titleId = header.titleId;
        StrCopyBounded(out->titleName, header.titleName, sizeof(out->titleName));
        LogMessage(kLogInfo,
                   "loaded XBE '%s' (title %08x): %u sections, entry %08x, kernel thunks %08x",
                   out->titleName,
                   out->titleId,
                   header.sectionCount,
                   out->entryPoint,
                   out->kernelThunks);
        loaded = 1;
      }
    }
  }
  if (file != nullptr) PageFree(file, fileSize);
  return loaded;
}
