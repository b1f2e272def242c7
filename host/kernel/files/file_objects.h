// The kernel's file objects: the object behind a file handle (kind 5), one per open file or folder,
// and the names that open them.
#pragma once

#include <stdint.h>
#include <atomic>

#include "device_paths.h"
#include "file_system_text.h"
#include "kernel/kernel_types.h"
#include "object_names.h"
#include "runtime/platform.h"

enum : uint32_t { kListingPatternChars = 256 };

struct FileObject {
  char ntPath[kNtPathChars];  // whole: relative opens join onto it
  char hostPath[kHostPathChars];
  HostFile* hostFile;  // none for a folder
  uint32_t isFolder;
  uint32_t readOnly;          // the location is read-only, or the open asked for no write access
  uint32_t locationReadOnly;  // the location alone: the read-only attribute every query tells
  uint32_t deleteOnClose;
  uint32_t rawVolume;  // a partition image
  uint64_t position;
  // A folder's listing, taken on the first query and again on a pattern or a restart.
  FolderEntry* listing;
  uint32_t listingCount;
  uint32_t listingNext;
  char pattern[kListingPatternChars];
  // The archive served from memory with patched inner files, or none.
  const uint8_t* patchedCopy;
  uint32_t patchedSize;
  ReadClass readClass;  // worked out on the first read
  uint8_t musicRedirect;
};

// The object of a file handle, or null.
FileObject* LookupFileObject(uint32_t handle);

// Closes the host file, deletes it when it was to be deleted on close (and may be), frees the
// listing and the object; called by NtClose.
void CloseFileObject(FileObject* object);

// Substring test on the object's NT path, ignoring ASCII case.
bool FileObjectPathContains(const FileObject* object, const char* text);

// A counted string as a terminated copy, cut to the buffer; a null string is empty.
void CopyCountedString(const AnsiString* text, char* out, uint32_t size);

// The NT path of the attributes' name: 0, 0xC0000008 (bad root), 0xC000003A (no drive link),
// 0xC0000033 (longer than an NT path keeps) or 0xC000000D (no attributes).
uint32_t ResolveObjectName(const ObjectAttributes* attributes, char out[kNtPathChars]);

// Saved games the game opened to read: a flag raised by the first and a count of loads.
extern std::atomic<uint32_t> gSavedGameOpened;
extern std::atomic<uint32_t> gSaveLoadCount;
