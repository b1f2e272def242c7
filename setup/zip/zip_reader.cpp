/*
 * Reads a ZIP image held in memory: ZipOpen finds the end record and from it the central
 * directory, ZipNextEntry steps through that directory with a cursor kept by the caller, and the
 * extract functions follow an entry to its local header and data. The archive and its entries hold
 * offsets and a pointer into the image, so the image must outlive them. Nothing is changed in the
 * archive after opening.
 */
#include "zip/zip_reader.h"

#include <zlib.h>

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kDirectorySignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint64_t kEndSize = 22;
constexpr uint64_t kDirectoryHeaderSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint64_t kLongestComment = 65535;

// Fields are little-endian and may lie at odd addresses, so they are put together byte by byte.
uint16_t Read16(const uint8_t* at) { return (uint16_t)(at[0] | at[1] << 8); }
uint32_t Read32(const uint8_t* at) {
  return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

void CopyBytes(uint8_t* to, const uint8_t* from, uint64_t count) {
  for (uint64_t i = 0; i < count; i++) to[i] = from[i];
}

// zlib counts items of a size; the setup's allocator counts bytes.
voidpf InflaterAllocate(voidpf opaque, uInt items, uInt size) {
  const ZipAllocator* allocator = (const ZipAllocator*)opaque;
  return allocator->allocate(allocator->context, (uint64_t)items * size);
}
void InflaterRelease(voidpf opaque, voidpf block) {
  const ZipAllocator* allocator = (const ZipAllocator*)opaque;
  allocator->release(allocator->context, block);
}

int32_t Inflate(const uint8_t* data, uint32_t compressedSize, uint8_t* output, uint32_t uncompressedSize,
                const ZipAllocator* allocator) {
  z_stream stream = {};
  stream.zalloc = InflaterAllocate;
  stream.zfree = InflaterRelease;
  stream.opaque = (voidpf)allocator;
  // Negative window bits select raw deflate: ZIP data has no zlib header or checksum around it.
  int status = inflateInit2(&stream, -MAX_WBITS);
  if (status != Z_OK) return status;
  // zlib refuses a missing output even when there is no room to fill.
  uint8_t none = 0;
  stream.next_in = (Bytef*)data;
  stream.avail_in = compressedSize;
  stream.next_out = output != nullptr ? output : &none;
  stream.avail_out = output != nullptr ? uncompressedSize : 0;
  // All input and the whole output are there from the start, so one call with Z_FINISH must reach
  // the end of the stream.
  status = inflate(&stream, Z_FINISH);
  uint64_t produced = stream.total_out;
  inflateEnd(&stream);
  // A stream may end properly and still give fewer bytes than the directory says; that counts as a
  // size error.
  if (status == Z_STREAM_END) return produced == uncompressedSize ? kZipOk : kZipInflatedSize;
  // Out of room or out of input: the stream and the stored size disagree.
  if (status == Z_OK || status == Z_BUF_ERROR) return kZipInflatedSize;
  return status;
}

}  // namespace

bool ZipOpen(ZipArchive* archive, const uint8_t* image, uint64_t size) {
  *archive = {};
  if (image == nullptr || size < kEndSize) return false;
  // The end record may be followed by a comment of up to 65535 bytes, so the search runs back that
  // far. For an image of 100000 bytes it goes from 99978 down to 34443; for a small one it goes
  // down to 0.
  uint64_t lowest = size - kEndSize > kLongestComment ? size - kEndSize - kLongestComment : 0;
  uint64_t end = size - kEndSize;
  for (;;) {
    if (image[end] == 'P' && Read32(image + end) == kEndSignature) break;
    // Tested before the step down, so end cannot pass below 0.
    if (end == lowest) return false;
    end--;
  }
  uint64_t directorySize = Read32(image + end + 12);
  uint64_t directoryOffset = Read32(image + end + 16);
  if (directorySize > end) return false;
  // The directory is taken to end right where the end record begins. With 1000 bytes ahead of the
  // archive and a stored offset of 5000, the directory starts at 6000 and base becomes 1000.
  uint64_t directoryStart = end - directorySize;
  if (directoryOffset > directoryStart) return false;
  archive->image = image;
  archive->imageSize = size;
  archive->directoryStart = directoryStart;
  archive->base = directoryStart - directoryOffset;
  archive->entryCount = Read16(image + end + 10);
  return true;
}

bool ZipNextEntry(const ZipArchive* archive, uint64_t* cursor, ZipEntry* entry) {
  // Zero can stand for the start because a record moves the cursor on by at least 46.
  uint64_t at = *cursor == 0 ? archive->directoryStart : *cursor;
  uint64_t size = archive->imageSize;
  // Comparing what is left, rather than adding to the position, keeps the sum from overflowing.
  if (at > size || size - at < kDirectoryHeaderSize) return false;
  const uint8_t* header = archive->image + at;
  if (Read32(header) != kDirectorySignature) return false;
  uint32_t nameLength = Read16(header + 28);
  uint32_t extraLength = Read16(header + 30);
  uint32_t commentLength = Read16(header + 32);
  // Only the name is read here. Extra and comment lengths that run past the image are caught by
  // the position check on the next call.
  if (size - at - kDirectoryHeaderSize < nameLength) return false;
  *entry = {};
  uint32_t kept = nameLength < kZipNameKept ? nameLength : kZipNameKept;
  for (uint32_t i = 0; i < kept; i++) {
    char c = (char)header[kDirectoryHeaderSize + i];
    entry->name[i] = c == '\\' ? '/' : c;
  }
  entry->name[kept] = 0;
  entry->storedNameLength = nameLength;
  entry->method = Read16(header + 10);
  entry->crc32 = Read32(header + 16);
  entry->compressedSize = Read32(header + 20);
  entry->uncompressedSize = Read32(header + 24);
  entry->localHeader = archive->base + Read32(header + 42);
  // Judged after '\' became '/', so either separator marks a folder. A cut name is judged by its
  // last kept character.
  entry->directory = kept > 0 && entry->name[kept - 1] == '/';
  *cursor = at + kDirectoryHeaderSize + nameLength + extraLength + commentLength;
  return true;
}

int32_t ZipExtractEntry(const ZipArchive* archive, const ZipEntry* entry, uint8_t* output,
                        const ZipAllocator* allocator) {
  uint64_t size = archive->imageSize;
  uint64_t local = entry->localHeader;
  if (local > size || size - local < kLocalHeaderSize) return kZipBadLocalHeader;
  const uint8_t* header = archive->image + local;
  if (Read32(header) != kLocalSignature) return kZipBadLocalHeader;
  // The local header has its own name and extra lengths, which may differ from the directory's, so
  // the data's start must be worked out from these.
  uint64_t data = local + kLocalHeaderSize + Read16(header + 26) + Read16(header + 28);
  if (data > size || size - data < entry->compressedSize) return kZipDataOutside;
  const uint8_t* compressed = archive->image + data;
  if (entry->method == 8) {
    int32_t result = Inflate(compressed, entry->compressedSize, output, entry->uncompressedSize, allocator);
    if (result != kZipOk) return result;
  } else if (entry->method == 0) {
    // Checked before the copy: the source range was checked for the compressed size, while the
    // copy runs for the uncompressed one.
    if (entry->compressedSize != entry->uncompressedSize) return kZipStoredSizes;
    CopyBytes(output, compressed, entry->uncompressedSize);
  } else {
    return kZipMethod;
  }
  uint32_t crc = (uint32_t)crc32_z(0, output, entry->uncompressedSize);
  return crc == entry->crc32 ? kZipOk : kZipCrc;
}

int32_t ZipExtractNew(const ZipArchive* archive, const ZipEntry* entry, const ZipAllocator* allocator, uint8_t** data) {
  *data = nullptr;
  // The extra byte holds a NUL, so text can be used as a string, and an empty entry still gets a
  // block of one byte.
  uint8_t* block = (uint8_t*)allocator->allocate(allocator->context, (uint64_t)entry->uncompressedSize + 1);
  if (block == nullptr) return Z_MEM_ERROR;
  int32_t result = ZipExtractEntry(archive, entry, block, allocator);
  if (result != kZipOk) {
    allocator->release(allocator->context, block);
    return result;
  }
  block[entry->uncompressedSize] = 0;
  *data = block;
  return kZipOk;
}
