// The XBE executable as the loader reads it: the image header's fields at their fixed offsets, the
// scrambled entry point and thunk address, the section headers and the certificate. Every address and
// size taken from the file is checked here against the file's own size.
#pragma once

#include <stdint.h>

enum : uint32_t {
  kXbeBase = 0x10000,
  kXbeMinimumFileSize = 512,
  kXbeMaximumFileSize = 256u << 20,
  kXbeImageHeaderSize = 0x178,
  kXbeSectionHeaderSize = 56,
  kXbeTitleNameMaxChars = 40,
  // The format's published key pairs: the entry point and the kernel thunk address are stored
  // XOR-ed with one of them.
  kXbeRetailEntryKey = 0xA8FC57AB,
  kXbeRetailThunkKey = 0x5B6D40B6,
  kXbeDebugEntryKey = 0x94859D4B,
  kXbeDebugThunkKey = 0xEFB1F152,
};

enum XbeHeaderResult : uint32_t {
  kXbeHeaderOk = 0,
  kXbeNotAnXbe = 1,  // too short, wrong magic, or headers that point outside the file
  kXbeUnexpectedBase = 2,
};

struct XbeHeader {
  uint32_t base;
  uint32_t headerSize;
  uint32_t imageSize;
  uint32_t certificate;
  uint32_t sectionCount;
  uint32_t sectionHeaders;
  uint32_t entryPoint;  // unscrambled
  uint32_t tlsDirectory;
  uint32_t kernelThunks;  // unscrambled
  uint32_t debugKeys;     // 1 when the debug pair unscrambled them
  uint32_t titleId;
  char titleName[kXbeTitleNameMaxChars + 1];
};

struct XbeSection {
  uint32_t flags;
  uint32_t virtualAddress;
  uint32_t virtualSize;
  uint32_t rawOffset;
  uint32_t rawSize;
  uint32_t nameAddress;
};

// Reads and checks the image header, the certificate and the place of the section table.
XbeHeaderResult ReadXbeHeader(const uint8_t* file, uint32_t fileSize, XbeHeader* out);

// The image size rounded up to whole pages: what the loader maps.
uint32_t XbeMappedSize(const XbeHeader& header);

// Section index of a header ReadXbeHeader accepted.
XbeSection ReadXbeSection(const uint8_t* file, const XbeHeader& header, uint32_t index);

// Whether the section lies inside the mapped image and its raw bytes inside the file.
bool XbeSectionFits(const XbeSection& section, uint32_t mappedSize, uint32_t fileSize);

// The NUL-terminated name at an image address of the headers; "?" when it does not lie there.
void XbeNameAt(const uint8_t* file, const XbeHeader& header, uint32_t address, char* out, uint32_t size);
