/*
 * Answers the game's file, volume, disk and listing queries by filling fixed-layout records in the
 * caller's buffer; nothing is kept between calls. File and listing answers come from the facts the
 * caller passes in, while the volume and disk answers are constants. Prepare stands before the
 * field writes: it checks the length, clears the record and sets the byte count, so a field that
 * is not assigned afterwards reads 0. A refused query reports 0 bytes and leaves the buffer as it
 * was.
 */
#include "file_records.h"

#include "kernel/nt_status.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"

// Adds 16383, then clears the low 14 bits: 0 stays 0, 1 gives 16384, 16384 stays and 16385 gives
// 32768.
uint64_t AllocationSizeOf(uint64_t size) { return (size + 16383) & ~(uint64_t)16383; }

// The values are not combined: a read-only folder gives 16, not 17.
uint32_t FileAttributesOf(uint32_t isFolder, uint32_t readOnly) {
  return isFolder ? kAttributeFolder : readOnly ? kAttributeReadOnly : kAttributeNormal;
}

// Zeroes the record and checks that it fits.
static bool Prepare(void* buffer, uint32_t length, uint32_t needed, uint32_t* written) {
  *written = 0;
  // Returns before the buffer is touched. A longer buffer is accepted, and its bytes past needed
  // keep their contents.
  if (length < needed) return false;
  MemFill(buffer, 0, needed);
  *written = needed;
  return true;
}

void FillNetworkOpenRecord(FileNetworkOpenRecord* out, uint64_t size, uint64_t lastWriteTime, uint32_t attributes) {
  // Clears the record itself, because this can be called without Prepare; otherwise the padding
  // would carry old memory to the reader.
  MemFill(out, 0, sizeof(*out));
  // Only one time is known for a file, so it stands for all four.
  out->creationTime = out->lastAccessTime = out->lastWriteTime = out->changeTime = lastWriteTime;
  out->allocationSize = AllocationSizeOf(size);
  out->endOfFile = size;
  out->attributes = attributes;
}

uint32_t AnswerFileQuery(uint32_t infoClass, const FileFacts& facts, void* buffer, uint32_t length, uint32_t* written) {
  uint32_t needed = 0;
  // This switch settles the size and the one after Prepare fills the fields. A class added here
  // alone would succeed with a record of zeros, which is what mode and alignment rely on.
  switch (infoClass) {
    case kFileBasicClass: needed = sizeof(FileBasicRecord); break;
    case kFileStandardClass: needed = sizeof(FileStandardRecord); break;
    case kFileInternalClass:
    case kFilePositionClass: needed = 8; break;
    case kFileModeClass:
    case kFileAlignmentClass: needed = 4; break;
    case kFileNetworkOpenClass: needed = sizeof(FileNetworkOpenRecord); break;
    default:
      *written = 0;
      LogMessage(kLogWarning, "NtQueryInformationFile class %u not implemented", infoClass);
      return kStatusInvalidParameter;
  }
  if (!Prepare(buffer, length, needed, written)) return kStatusBufferTooSmall;
  uint64_t time = facts.lastWriteTime;
  switch (infoClass) {
    case kFileBasicClass: {
      FileBasicRecord* basic = (FileBasicRecord*)buffer;
      basic->creationTime = basic->lastAccessTime = basic->lastWriteTime = basic->changeTime = time;
      basic->attributes = facts.attributes;
      break;
    }
    case kFileStandardClass: {
      FileStandardRecord* standard = (FileStandardRecord*)buffer;
      standard->allocationSize = AllocationSizeOf(facts.size);
      standard->endOfFile = facts.size;
      standard->links = 1;
      // The field is one byte and isFolder is 32 bits wide: the comparison gives 0 or 1, where a
      // plain store would turn 256 into 0.
      standard->folder = facts.isFolder != 0;
      break;
    }
    case kFileInternalClass: {
      // Widened to 64 bits first, since copying 8 bytes straight from the 32-bit fileIndex would
      // read past it.
      uint64_t index = facts.fileIndex;
      MemCopy(buffer, &index, 8);
      break;
    }
    case kFilePositionClass: MemCopy(buffer, &facts.position, 8); break;
    case kFileNetworkOpenClass:
      FillNetworkOpenRecord((FileNetworkOpenRecord*)buffer, facts.size, time, facts.attributes);
      break;
    default: break;  // mode and alignment: 0
  }
  return kStatusSuccess;
}

// What the game expects of its FATX partitions.
enum : uint32_t {
  kFatxSerialNumber = 0x4B574843,
  kFatxTotalUnits = 0x40000,
  kFatxAvailableUnits = 0x20000,
  // A unit is 32 * 512 = 16384 bytes, the same step AllocationSizeOf rounds to, so change them
  // together. The volume is then 0x40000 units or 4 GiB with 2 GiB free, whatever the host's disk
  // holds.
  kFatxSectorsPerUnit = 32,
  kFatxBytesPerSector = 512,
  kDiskDeviceType = 7,
  kFatxAttributes = 6,
  kFatxMaximumNameLength = 42,
};

uint32_t AnswerVolumeQuery(uint32_t infoClass, void* buffer, uint32_t length, uint32_t* written) {
  uint32_t needed = 0;
  switch (infoClass) {
    case kFsVolumeClass: needed = sizeof(FsVolumeRecord); break;
    case kFsSizeClass: needed = sizeof(FsSizeRecord); break;
    case kFsDeviceClass: needed = sizeof(FsDeviceRecord); break;
    case kFsAttributeClass: needed = sizeof(FsAttributeRecord); break;
    case kFsFullSizeClass: needed = sizeof(FsFullSizeRecord); break;
    default:
      *written = 0;
      LogMessage(kLogWarning, "NtQueryVolumeInformationFile class %u not implemented", infoClass);
      return kStatusInvalidParameter;
  }
  if (!Prepare(buffer, length, needed, written)) return kStatusBufferTooSmall;
  switch (infoClass) {
    // The label length stays 0 from Prepare, so the volume has no label.
    case kFsVolumeClass: ((FsVolumeRecord*)buffer)->serialNumber = kFatxSerialNumber; break;
    case kFsSizeClass: {
      FsSizeRecord* size = (FsSizeRecord*)buffer;
      size->totalUnits = kFatxTotalUnits;
      size->availableUnits = kFatxAvailableUnits;
      size->sectorsPerUnit = kFatxSectorsPerUnit;
      size->bytesPerSector = kFatxBytesPerSector;
      break;
    }
    case kFsDeviceClass: ((FsDeviceRecord*)buffer)->deviceType = kDiskDeviceType; break;
    case kFsAttributeClass: {
      FsAttributeRecord* attributes = (FsAttributeRecord*)buffer;
      attributes->attributes = kFatxAttributes;
      attributes->maximumNameLength = kFatxMaximumNameLength;
      // Counts the four letters without a terminator; they fill the record's name array exactly.
      attributes->nameLength = 4;
      MemCopy(attributes->name, "FATX", 4);
      break;
    }
    case kFsFullSizeClass: {
      FsFullSizeRecord* size = (FsFullSizeRecord*)buffer;
      size->totalUnits = kFatxTotalUnits;
      size->callerAvailableUnits = kFatxAvailableUnits;
      // Both free counts are the same number: no limit for the caller is modelled.
      size->actualAvailableUnits = kFatxAvailableUnits;
      size->sectorsPerUnit = kFatxSectorsPerUnit;
      size->bytesPerSector = kFatxBytesPerSector;
      break;
    }
    default: break;
  }
  return kStatusSuccess;
}

// The retail hard disk's partitions, {start, length} in bytes; row 0 is the whole disk.
struct PartitionRow {
  uint64_t start;
  uint64_t length;
};
// Indexed by partition number, not sorted by address. On the disk the rows run 3, 4, 5, 2, 1, each
// starting where the one before ends: 0x80000 + 0x2EE00000 = 0x2EE80000. Row 1 ends at 0xABE80000
// + 0x1312D6000 = 0x1DD156000, the length in row 0, so a changed length moves the rows behind it.
constexpr PartitionRow kPartitionRows[] = {
    {0, 0x1DD156000},
    {0xABE80000, 0x1312D6000},
    {0x8CA80000, 0x1F400000},
    {0x80000, 0x2EE00000},
    {0x2EE80000, 0x2EE00000},
    {0x5DC80000, 0x2EE00000},
};

enum : uint32_t {
  // The whole cylinders that fit in row 0: 973 * 255 * 63 * 512 = 8003197440 bytes, less than one
  // cylinder short of 0x1DD156000.
  kGeometryCylinders = 973,
  kGeometryMediaType = 12,  // a fixed hard disk
  kGeometryTracksPerCylinder = 255,
  kGeometrySectorsPerTrack = 63,
  kPartitionTypeFatx = 14,
};

uint32_t AnswerDiskIoctl(uint32_t code, uint32_t partition, const char* ntPath, void* buffer, uint32_t length,
                         uint32_t* written) {
  *written = 0;
  switch (code) {
    case kIoctlPartitionInformation: {
      if (!Prepare(buffer, length, sizeof(PartitionInformation), written)) return kStatusBufferTooSmall;
      // 6 is the number of rows, here and for the number field below. A partition beyond the table
      // is answered as the whole disk, numbered 0.
      const PartitionRow& row = kPartitionRows[partition < 6 ? partition : 0];
      PartitionInformation* information = (PartitionInformation*)buffer;
      information->startingOffset = row.start;
      information->length = row.length;
      // The start counted in sectors: row 3 gives 0x80000 / 512 = 1024.
      information->hiddenSectors = (uint32_t)(row.start / kFatxBytesPerSector);
      information->number = partition < 6 ? partition : 0;
      information->type = kPartitionTypeFatx;
      information->bootIndicator = 1;
      return kStatusSuccess;
    }
    case kIoctlDriveGeometry: {
      if (!Prepare(buffer, length, sizeof(DiskGeometry), written)) return kStatusBufferTooSmall;
      DiskGeometry* geometry = (DiskGeometry*)buffer;
      geometry->cylinders = kGeometryCylinders;
      geometry->mediaType = kGeometryMediaType;
      geometry->tracksPerCylinder = kGeometryTracksPerCylinder;
      geometry->sectorsPerTrack = kGeometrySectorsPerTrack;
      geometry->bytesPerSector = kFatxBytesPerSector;
      return kStatusSuccess;
    }
    // Succeeds without looking at the disk; the byte count stays 0 and the buffer is not used.
    case kIoctlVerify: return kStatusSuccess;
    default:
      LogMessage(kLogWarning, "NtDeviceIoControlFile(%s, code %08x) not implemented", ntPath, code);
      return kStatusInvalidDeviceRequest;
  }
}

uint32_t FillDirectoryRecord(const FolderEntry& entry, uint32_t attributes, void* buffer, uint32_t length,
                             uint32_t* written) {
  if (!Prepare(buffer, length, sizeof(FileDirectoryRecord), written)) return kStatusBufferTooSmall;
  FileDirectoryRecord* record = (FileDirectoryRecord*)buffer;
  record->creationTime = record->lastAccessTime = record->lastWriteTime = record->changeTime = entry.lastWriteTime;
  record->endOfFile = entry.size;
  record->allocationSize = AllocationSizeOf(entry.size);
  record->attributes = attributes;
  uint32_t nameLength = StrLength(entry.name);
  // Prepare has made sure of at least 64 bytes, so this cannot wrap below 0. With a length of 70
  // and a name of 10 characters, room is 6: six characters are copied, fileNameLength is 6,
  // written is 70 and the call still succeeds.
  uint32_t room = length - (uint32_t)sizeof(FileDirectoryRecord);
  if (nameLength > room) nameLength = room;
  record->fileNameLength = nameLength;
  MemCopy((uint8_t*)buffer + sizeof(FileDirectoryRecord), entry.name, nameLength);
  *written = (uint32_t)sizeof(FileDirectoryRecord) + nameLength;
  return kStatusSuccess;
}
