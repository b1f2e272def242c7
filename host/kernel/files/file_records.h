// The records the game's file calls fill, in the Xbox kernel's layouts (the NT layouts, with byte
// names), and the answers that depend on nothing but their inputs: the file queries, the FATX
// volume, the hard disk's partitions and geometry, and a folder listing's records.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/platform.h"

struct IoStatusBlock {
  uint32_t status;
  uint32_t information;
};
static_assert(sizeof(IoStatusBlock) == 8);

// What an open tells in its io status.
enum : uint32_t { kFileOpened = 1, kFileCreated = 2, kFileOverwritten = 3, kFileDoesNotExist = 5 };

enum : uint32_t { kAttributeReadOnly = 1, kAttributeFolder = 16, kAttributeNormal = 128 };

struct FileBasicRecord {
  uint64_t creationTime;
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
  uint64_t changeTime;
  uint32_t attributes;
  uint32_t padding;
};
static_assert(sizeof(FileBasicRecord) == 40);
static_assert(offsetof(FileBasicRecord, attributes) == 32);

struct FileStandardRecord {
  uint64_t allocationSize;
  uint64_t endOfFile;
  uint32_t links;
  uint8_t deletePending;
  uint8_t folder;
  uint8_t padding[2];
};
static_assert(sizeof(FileStandardRecord) == 24);
static_assert(offsetof(FileStandardRecord, links) == 16);
static_assert(offsetof(FileStandardRecord, folder) == 21);

struct FileNetworkOpenRecord {
  uint64_t creationTime;
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
  uint64_t changeTime;
  uint64_t allocationSize;
  uint64_t endOfFile;
  uint32_t attributes;
  uint32_t padding;
};
static_assert(sizeof(FileNetworkOpenRecord) == 56);
static_assert(offsetof(FileNetworkOpenRecord, allocationSize) == 32);
static_assert(offsetof(FileNetworkOpenRecord, attributes) == 48);

// One entry of a folder listing; the name follows without a terminator.
struct FileDirectoryRecord {
  uint32_t nextEntryOffset;
  uint32_t fileIndex;
  uint64_t creationTime;
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
  uint64_t changeTime;
  uint64_t endOfFile;
  uint64_t allocationSize;
  uint32_t attributes;
  uint32_t fileNameLength;
};
static_assert(sizeof(FileDirectoryRecord) == 64);
static_assert(offsetof(FileDirectoryRecord, endOfFile) == 40);
static_assert(offsetof(FileDirectoryRecord, attributes) == 56);

// The name is a counted string as in object attributes.
struct FileRenameRecord {
  uint8_t replaceIfExists;
  uint8_t padding[3];
  uint32_t rootDirectory;
  uint16_t nameLength;
  uint16_t nameMaximumLength;
  uint32_t nameBuffer;  // guest address of the text
};
static_assert(sizeof(FileRenameRecord) == 16);
static_assert(offsetof(FileRenameRecord, rootDirectory) == 4);
static_assert(offsetof(FileRenameRecord, nameLength) == 8);

struct FsVolumeRecord {
  uint64_t creationTime;
  uint32_t serialNumber;
  uint32_t labelLength;
  uint8_t supportsObjects;
  uint8_t padding[7];
};
static_assert(sizeof(FsVolumeRecord) == 24);
static_assert(offsetof(FsVolumeRecord, serialNumber) == 8);

struct FsSizeRecord {
  uint64_t totalUnits;
  uint64_t availableUnits;
  uint32_t sectorsPerUnit;
  uint32_t bytesPerSector;
};
static_assert(sizeof(FsSizeRecord) == 24);

struct FsDeviceRecord {
  uint32_t deviceType;
  uint32_t characteristics;
};
static_assert(sizeof(FsDeviceRecord) == 8);

struct FsAttributeRecord {
  uint32_t attributes;
  uint32_t maximumNameLength;
  uint32_t nameLength;
  char name[4];
};
static_assert(sizeof(FsAttributeRecord) == 16);

struct FsFullSizeRecord {
  uint64_t totalUnits;
  uint64_t callerAvailableUnits;
  uint64_t actualAvailableUnits;
  uint32_t sectorsPerUnit;
  uint32_t bytesPerSector;
};
static_assert(sizeof(FsFullSizeRecord) == 32);

struct PartitionInformation {
  uint64_t startingOffset;
  uint64_t length;
  uint32_t hiddenSectors;
  uint32_t number;
  uint8_t type;
  uint8_t bootIndicator;
  uint8_t recognized;
  uint8_t rewrite;
  uint32_t padding;
};
static_assert(sizeof(PartitionInformation) == 32);
static_assert(offsetof(PartitionInformation, hiddenSectors) == 16);
static_assert(offsetof(PartitionInformation, type) == 24);

struct DiskGeometry {
  uint64_t cylinders;
  uint32_t mediaType;
  uint32_t tracksPerCylinder;
  uint32_t sectorsPerTrack;
  uint32_t bytesPerSector;
};
static_assert(sizeof(DiskGeometry) == 24);

// The information classes the host answers.
enum : uint32_t {
  kFileBasicClass = 4,
  kFileStandardClass = 5,
  kFileInternalClass = 6,
  kFileRenameClass = 10,
  kFileDispositionClass = 13,
  kFilePositionClass = 14,
  kFileModeClass = 16,
  kFileAlignmentClass = 17,
  kFileAllocationClass = 19,
  kFileEndOfFileClass = 20,
  kFileNetworkOpenClass = 34,
  kFileDirectoryClass = 1,
};
enum : uint32_t {
  kFsVolumeClass = 1,
  kFsSizeClass = 3,
  kFsDeviceClass = 4,
  kFsAttributeClass = 5,
  kFsFullSizeClass = 7,
};
enum : uint32_t { kIoctlDriveGeometry = 0x70000, kIoctlPartitionInformation = 0x74004, kIoctlVerify = 0x74808 };

// What a query tells about an open file or folder.
struct FileFacts {
  uint64_t size;
  uint64_t lastWriteTime;  // every time field
  uint64_t position;
  uint32_t attributes;
  uint32_t isFolder;
  uint32_t fileIndex;  // the object's address
};

// The size rounded up to 16 KB.
uint64_t AllocationSizeOf(uint64_t size);
// 16 for a folder, else 1 when read-only, else 128.
uint32_t FileAttributesOf(uint32_t isFolder, uint32_t readOnly);

// Each fills buffer (length bytes) and tells the bytes written: 0, 0xC0000023 for a buffer too
// short, or 0xC000000D for a class it does not know (logged). Codes the disk does not know give
// 0xC0000010.
uint32_t AnswerFileQuery(uint32_t infoClass, const FileFacts& facts, void* buffer, uint32_t length, uint32_t* written);
uint32_t AnswerVolumeQuery(uint32_t infoClass, void* buffer, uint32_t length, uint32_t* written);
uint32_t AnswerDiskIoctl(uint32_t code, uint32_t partition, const char* ntPath, void* buffer, uint32_t length,
                         uint32_t* written);
void FillNetworkOpenRecord(FileNetworkOpenRecord* out, uint64_t size, uint64_t lastWriteTime, uint32_t attributes);
// One listing record for the entry, its name cut to the buffer; 0xC0000023 under 64 bytes.
uint32_t FillDirectoryRecord(const FolderEntry& entry, uint32_t attributes, void* buffer, uint32_t length,
                             uint32_t* written);
