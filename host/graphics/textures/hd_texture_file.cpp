/*
 * Turns an index entry into texel data in memory. The entry gives the path and the place of its
 * record, the header is checked against the record's size, and only then is memory taken and the
 * rest read. A loose file counts as a record that starts at offset 0 and fills the file, so both
 * kinds share the same steps. Results go into the entry and into the totals of gHdTextureIndex;
 * pack names come from the table that the folder scan fills.
 */
#include "hd_texture_file.h"

#include "graphics/host_address.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

uint32_t KwtMipChainBytes(uint32_t width, uint32_t height, uint32_t format, uint32_t levels) {
  // A 4 x 4 block takes 8 bytes in DXT1 and 16 in DXT5. An 8 x 8 DXT1 picture with 4 levels has 4
  // + 1 + 1 + 1 blocks, so 56 bytes.
  uint32_t blockBytes = format == kKwtFormatDxt1 ? 8 : 16;
  uint64_t total = 0;
  // The limit of 32 keeps the shifts below defined, whatever level count is passed.
  for (uint32_t level = 0; level < levels && level < 32; level++) {
    uint32_t w = width >> level;
    uint32_t h = height >> level;
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    total += (uint64_t)((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
  }
  // A total past 32 bits is held at the maximum: wrapped to a small number, it would let a short
  // record pass as complete.
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)total;
}

int KwtHeaderAcceptable(const KwtHeader* header, uint32_t bytesRead, uint64_t recordSize) {
  // The byte count is tested first, because after a short read the header's fields may hold
  // nothing meaningful.
  if (bytesRead != sizeof(KwtHeader) || header->magic != kKwtMagic) return 0;
  if (header->width < 1 || header->width > 4096 || header->height < 1 || header->height > 4096) return 0;
  if (header->format != kKwtFormatDxt1 && header->format != kKwtFormatDxt5) return 0;
  // 4096 halves down to 1 in 13 levels.
  if (header->levels < 1 || header->levels > 13) return 0;
  // The lower bound keeps the subtraction below from wrapping, and the upper one lets
  // ReadHdTexture narrow the size to 32 bits.
  if (recordSize < sizeof(KwtHeader) + 1 || recordSize > kKwtLargestRecord) return 0;
  uint64_t dataSize = recordSize - sizeof(KwtHeader);
  // Bytes beyond the mip chain are accepted, and ReadHdTexture loads them with the rest.
  return dataSize >= KwtMipChainBytes(header->width, header->height, header->format, header->levels);
}

int HdPackNameAcceptable(const char* name) {
  if (name[0] == 0) return 0;
  if (StrFindChar(name, '/') != nullptr || StrFindChar(name, '\\') != nullptr || StrFindChar(name, ':') != nullptr) {
    return 0;
  }
  // Two dots are refused anywhere in the name, so "a..b.kwp" fails too.
  return StrFind(name, "..") == nullptr;
}

// Counts failed allocations over all entries, so that a shortage of memory logs three lines at
// most.
static uint32_t gHdAllocationWarnings;

int ReadHdTexture(HdTextureEntry* entry) {
  char path[kHostPathBufferChars + 2 * kHdPackNameSize];
  bool inPack = entry->packIndex != kHdNoPack;
  entry->readFailed = 1;
  if (inPack) {
    const char* name = entry->packIndex < gHdPackCount ? gHdPackNames[entry->packIndex] : "";
    if (!HdPackNameAcceptable(name)) {
      LogMessage(kLogWarning, "render: HD texture %s could not be read", name);
      return 0;
    }
    StrFormat(path, sizeof(path), "%s/%s", gHdFolder, name);
  } else {
    StrFormat(
        path, sizeof(path), "%s/%ux%u_%08x.kwt", gHdFolder, entry->gameWidth, entry->gameHeight, entry->contentHash);
  }
  HostFile* file = nullptr;
  if (FileOpen(path, kFileAccessRead, kFileOpenExisting, &file) != kFileOk) {
    LogMessage(kLogWarning, "render: HD texture %s could not be read", path);
    return 0;
  }
  uint64_t offset = inPack ? entry->packOffset : 0;
  uint64_t recordSize = inPack ? entry->packSize : FileSize(file);
  KwtHeader header;
  uint32_t bytesRead = 0;
  // A failed read counts as zero bytes, which makes the check below refuse the unfilled header.
  if (FileReadAt(file, &header, sizeof(header), offset, &bytesRead) != kFileOk) bytesRead = 0;
  int loaded = 0;
  if (KwtHeaderAcceptable(&header, bytesRead, recordSize)) {
    uint32_t dataSize = (uint32_t)recordSize - sizeof(KwtHeader);
    void* data = PageAlloc(dataSize);
    if (data == nullptr) {
      if (++gHdAllocationWarnings <= 3) {
        LogMessage(kLogWarning, "render: no memory for HD texture %s (%u KB): drawn without it", path, dataSize / 1024);
      }
    } else if (FileReadAt(file, data, dataSize, offset + sizeof(KwtHeader), &bytesRead) == kFileOk &&
               bytesRead == dataSize) {
      // The entry is filled in only after every byte has arrived, so a partly read picture never
      // gets an address here.
      entry->data = AddressOf(data);
      entry->hdWidth = header.width;
      entry->hdHeight = header.height;
      entry->format = header.format;
      entry->levels = header.levels;
      entry->dataSize = dataSize;
      gHdTextureIndex.bytesHeld += dataSize;
      gHdTextureIndex.readCount++;
      entry->readFailed = 0;
      loaded = 1;
      if (gHdTextureIndex.readCount <= kHdTextureLogLimit) {
        LogMessage(kLogInfo,
                   "render: HD texture %ux%u_%08x in use (%ux%u, %u levels)",
                   entry->gameWidth,
                   entry->gameHeight,
                   entry->contentHash,
                   header.width,
                   header.height,
                   header.levels);
      }
    } else {
      PageFree(data, dataSize);
    }
  }
  FileClose(file);
  return loaded;
}
