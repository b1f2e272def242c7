// The records the file calls fill are the NT kernel's records (the Xbox keeps byte names where NT
// has wide ones): their sizes and offsets against the Windows headers' own definitions.
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>
#include <winternl.h>

#include <stddef.h>

#include "kernel/files/file_records.h"

// Compares only where each field starts, not how wide it is, so the sizeof checks beside these
// lines catch what the offsets miss. The stringised names make a failure name the field, as in
// "IoStatusBlock.information". The caller supplies the semicolon.
#define SAME_FIELD(ours, field, theirs, theirField) \
  static_assert(offsetof(ours, field) == offsetof(theirs, theirField), #ours "." #field)

// Information is pointer-sized in the Windows headers, so it starts at 4 in a 32-bit build and at
// 8 in a 64-bit one; our block has to match for the width being built.
SAME_FIELD(IoStatusBlock, information, IO_STATUS_BLOCK, Information);
static_assert(sizeof(IoStatusBlock) == sizeof(IO_STATUS_BLOCK));

// Four 8-byte times put the attributes at 32, and 8-byte alignment pads the 36 bytes used to 40.
static_assert(sizeof(FileBasicRecord) == sizeof(FILE_BASIC_INFORMATION));
SAME_FIELD(FileBasicRecord, lastWriteTime, FILE_BASIC_INFORMATION, LastWriteTime);
SAME_FIELD(FileBasicRecord, attributes, FILE_BASIC_INFORMATION, FileAttributes);

// The two flags are single bytes at 20 and 21 behind the link count at 16; two bytes of padding
// then bring the size to 24. Flags widened to four bytes would move the second one and fail here.
static_assert(sizeof(FileStandardRecord) == sizeof(FILE_STANDARD_INFORMATION));
SAME_FIELD(FileStandardRecord, endOfFile, FILE_STANDARD_INFORMATION, EndOfFile);
SAME_FIELD(FileStandardRecord, links, FILE_STANDARD_INFORMATION, NumberOfLinks);
SAME_FIELD(FileStandardRecord, deletePending, FILE_STANDARD_INFORMATION, DeletePending);
SAME_FIELD(FileStandardRecord, folder, FILE_STANDARD_INFORMATION, Directory);

// The allocation size (32) comes before the end of file (40) here. Swapping them would leave the
// size at 56, so both offsets are checked.
static_assert(sizeof(FileNetworkOpenRecord) == sizeof(FILE_NETWORK_OPEN_INFORMATION));
SAME_FIELD(FileNetworkOpenRecord, allocationSize, FILE_NETWORK_OPEN_INFORMATION, AllocationSize);
SAME_FIELD(FileNetworkOpenRecord, endOfFile, FILE_NETWORK_OPEN_INFORMATION, EndOfFile);
SAME_FIELD(FileNetworkOpenRecord, attributes, FILE_NETWORK_OPEN_INFORMATION, FileAttributes);

// Our record has to stop where the name starts, at 64, because the name bytes follow it directly.
// The Windows sizeof would also count the first wide character and its padding.
static_assert(sizeof(FileDirectoryRecord) == offsetof(FILE_DIRECTORY_INFORMATION, FileName));
SAME_FIELD(FileDirectoryRecord, fileIndex, FILE_DIRECTORY_INFORMATION, FileIndex);
SAME_FIELD(FileDirectoryRecord, lastWriteTime, FILE_DIRECTORY_INFORMATION, LastWriteTime);
// The reverse of the network open record: the end of file is at 40 and the allocation size at 48.
SAME_FIELD(FileDirectoryRecord, endOfFile, FILE_DIRECTORY_INFORMATION, EndOfFile);
SAME_FIELD(FileDirectoryRecord, allocationSize, FILE_DIRECTORY_INFORMATION, AllocationSize);
SAME_FIELD(FileDirectoryRecord, attributes, FILE_DIRECTORY_INFORMATION, FileAttributes);
SAME_FIELD(FileDirectoryRecord, fileNameLength, FILE_DIRECTORY_INFORMATION, FileNameLength);

// No size is compared, as the Windows record ends in a wide-character label. The fixed fields
// before it are at 8, 12 and 16.
SAME_FIELD(FsVolumeRecord, serialNumber, FILE_FS_VOLUME_INFORMATION, VolumeSerialNumber);
SAME_FIELD(FsVolumeRecord, labelLength, FILE_FS_VOLUME_INFORMATION, VolumeLabelLength);
SAME_FIELD(FsVolumeRecord, supportsObjects, FILE_FS_VOLUME_INFORMATION, SupportsObjects);

static_assert(sizeof(FsSizeRecord) == sizeof(FILE_FS_SIZE_INFORMATION));
SAME_FIELD(FsSizeRecord, availableUnits, FILE_FS_SIZE_INFORMATION, AvailableAllocationUnits);
SAME_FIELD(FsSizeRecord, bytesPerSector, FILE_FS_SIZE_INFORMATION, BytesPerSector);

// Only the total is compared: two 4-byte values, 8 bytes.
static_assert(sizeof(FsDeviceRecord) == sizeof(FILE_FS_DEVICE_INFORMATION));

// The name starts at 12, after three 4-byte fields, an offset that suits byte and wide names
// alike.
SAME_FIELD(FsAttributeRecord, nameLength, FILE_FS_ATTRIBUTE_INFORMATION, FileSystemNameLength);
SAME_FIELD(FsAttributeRecord, name, FILE_FS_ATTRIBUTE_INFORMATION, FileSystemName);

static_assert(sizeof(FsFullSizeRecord) == sizeof(FILE_FS_FULL_SIZE_INFORMATION));
SAME_FIELD(FsFullSizeRecord, actualAvailableUnits, FILE_FS_FULL_SIZE_INFORMATION, ActualAvailableAllocationUnits);
SAME_FIELD(FsFullSizeRecord, sectorsPerUnit, FILE_FS_FULL_SIZE_INFORMATION, SectorsPerAllocationUnit);

// After the number at 20 come one-byte fields from 24 on; padding to 8-byte alignment brings the
// 28 bytes used to 32.
static_assert(sizeof(PartitionInformation) == sizeof(PARTITION_INFORMATION));
SAME_FIELD(PartitionInformation, hiddenSectors, PARTITION_INFORMATION, HiddenSectors);
SAME_FIELD(PartitionInformation, number, PARTITION_INFORMATION, PartitionNumber);
SAME_FIELD(PartitionInformation, type, PARTITION_INFORMATION, PartitionType);
SAME_FIELD(PartitionInformation, bootIndicator, PARTITION_INFORMATION, BootIndicator);

// The media type is a 4-byte enum at 8, right after the 64-bit cylinder count; a narrower type
// would need padding to keep the later fields in place.
static_assert(sizeof(DiskGeometry) == sizeof(DISK_GEOMETRY));
SAME_FIELD(DiskGeometry, mediaType, DISK_GEOMETRY, MediaType);
SAME_FIELD(DiskGeometry, sectorsPerTrack, DISK_GEOMETRY, SectorsPerTrack);

// The layouts are settled when this compiles; the test only marks the file in the run.
TEST(FileRecords, LayoutsAreTheNtKernels) { SUCCEED(); }
