// Opening files and folders, and closing them.
#include "file_objects.h"

#include "archive_slots.h"
#include "file_exports.h"
#include "file_io.h"
#include "kernel/kernel_objects.h"
#include "kernel/nt_status.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"

// Turns a name given by the game into a file object behind a handle, and takes that object apart
// again on close. NtCreateFile resolves the name to an NT path, maps that to a host path, looks at
// what lies there and then takes the raw partition, folder or file branch. Only when the branch
// succeeds is an object made and a handle given out, so a failed open leaves nothing to clean up.
// The two counters are atomics updated with relaxed order: they carry no other data between
// threads.
std::atomic<uint32_t> gSavedGameOpened;
std::atomic<uint32_t> gSaveLoadCount;

// Generic write, delete, write data and append data; generic all and maximum allowed ask for
// everything, writing included.
enum : uint32_t { kWriteAccessMask = 0x40010006 | 0x10000000 | 0x02000000 };
// The folder bit sends an open down the folder branch even when nothing exists at the path yet.
enum : uint32_t { kOptionFolder = 0x1, kOptionNotFolder = 0x40, kOptionDeleteOnClose = 0x1000 };
// These numbers arrive unchanged from the game. OpenFile refuses anything above the last one, so
// the range must stay without gaps.
enum : uint32_t {
  kDispositionSupersede = 0,
  kDispositionOpen = 1,
  kDispositionCreate = 2,
  kDispositionOpenIf = 3,
  kDispositionOverwrite = 4,
  kDispositionOverwriteIf = 5,
};

// The kind passed to LookupHandle is what makes the cast valid: only file objects are stored under
// it. Callers must test for null.
FileObject* LookupFileObject(uint32_t handle) { return (FileObject*)LookupHandle(handle, kHandleFile); }

bool FileObjectPathContains(const FileObject* object, const char* text) {
  return FindNoCase(object->ntPath, text) != nullptr;
}

// A root below kRootSpecialFirst is a folder handle, and the name is joined to that folder's NT
// path. Higher values go to ResolveObjectPath as they are. A handle that is no file object leaves
// rootPath null, which is how a bad root is told from a good one.
uint32_t ResolveObjectName(const ObjectAttributes* attributes, char out[kNtPathChars]) {
  out[0] = 0;
  if (attributes == nullptr) return kStatusInvalidParameter;
  const AnsiString* name = attributes->objectName;
  uint32_t root = attributes->rootDirectory;
  const char* rootPath = nullptr;
  if (root != 0 && root < kRootSpecialFirst) {
    const FileObject* folder = LookupFileObject(root);
    if (folder != nullptr) rootPath = folder->ntPath;
  }
  return ResolveObjectPath(
      name != nullptr ? name->buffer : nullptr, name != nullptr ? name->length : 0, root, rootPath, out);
}

// size must be at least 1, as the terminator always takes one byte. A 400-character string copied
// into 300 bytes keeps 299 characters.
void CopyCountedString(const AnsiString* text, char* out, uint32_t size) {
  uint32_t length = text != nullptr && text->buffer != nullptr ? text->length : 0;
  if (length >= size) length = size - 1;
  if (length > 0) MemCopy(out, text->buffer, length);
  out[length] = 0;
}

static uint32_t StatusOfFileResult(FileResult result) {
  switch (result) {
    case kFileNotFound: return kStatusObjectNameNotFound;
    case kFilePathNotFound: return kStatusObjectPathNotFound;
    case kFileAlreadyExists: return kStatusObjectNameCollision;
    default: return kStatusAccessDenied;
  }
}

// Fields set neither here nor in NtCreateFile, such as position, listing and readClass, rely on
// PageAlloc giving zeroed memory: CloseFileObject, for one, frees any listing that is not null.
static FileObject* NewFileObject(const char* ntPath, const char* hostPath) {
  FileObject* object = (FileObject*)PageAlloc(sizeof(FileObject));
  if (object == nullptr) FatalError("no memory for a file object");
  StrCopyBounded(object->ntPath, ntPath, sizeof(object->ntPath));
  StrCopyBounded(object->hostPath, hostPath, sizeof(object->hostPath));
  return object;
}

// The host file is closed before its path is deleted, so this object's own handle cannot stand in
// the way. patchedCopy is not freed here: the object only borrows it.
void CloseFileObject(FileObject* object) {
  if (object == nullptr) return;
  FileClose(object->hostFile);
  if (object->deleteOnClose && !object->readOnly) DeletePath(object->hostPath);
  if (object->listing != nullptr) FreeFolderList(object->listing, object->listingCount);
  PageFree(object, sizeof(FileObject));
}

// A save the game opens: counted when it is read. The save locations are told of it here once they
// exist.
static void NoteSaveOpened(const FileObject* object) {
  const char* path = object->ntPath;
  // Eleven characters cover exactly the prefix "\Device\MU_", so every memory unit matches
  // whatever follows it.
  bool saves = FindNoCase(path, "\\UDATA\\") != nullptr || StrCompareNoCaseN(path, "\\Device\\MU_", 11) == 0;
  if (!saves || FindNoCase(path, ".SAV") == nullptr || FindNoCase(path, "HIGH-SCORE") != nullptr) return;
  // An open that asks for write access is the game saving, not loading, and is not counted.
  if (object->readOnly) {
    gSavedGameOpened.store(1, std::memory_order_relaxed);
    gSaveLoadCount.fetch_add(1, std::memory_order_relaxed);
  }
}

// The open of an existing or new folder, by the rules of the folder option.
static uint32_t OpenFolder(const FileStatInfo& info, uint32_t disposition, uint32_t options, uint32_t readOnly,
                           const char* hostPath, uint32_t* information) {
  if (info.exists && !info.isFolder) return kStatusNotADirectory;
  if (info.exists) {
    if (options & kOptionNotFolder) return kStatusFileIsADirectory;
    if (disposition == kDispositionCreate) return kStatusObjectNameCollision;
    *information = kFileOpened;
    return kStatusSuccess;
  }
  // Only create and open-if may make a missing folder. A plain open, or an overwrite, reports the
  // name as not found.
  if (disposition != kDispositionCreate && disposition != kDispositionOpenIf) return kStatusObjectNameNotFound;
  if (readOnly || !MakeFolder(hostPath)) return kStatusAccessDenied;
  *information = kFileCreated;
  return kStatusSuccess;
}

// The open of a file: the host disposition of each of the game's, and what the io status tells.
static uint32_t OpenFile(const FileStatInfo& info, uint32_t disposition, bool write, uint32_t locationReadOnly,
                         const char* hostPath, HostFile** file, uint32_t* information) {
  if (disposition > kDispositionOverwriteIf) return kStatusInvalidParameter;
  bool exists = info.exists != 0;
  // In a read-only location a missing file is still reported as missing for open and overwrite, so
  // the game can tell it from a refusal. Open-if on a missing file would have to create it, and is
  // denied.
  if (locationReadOnly) {
    bool creates = (disposition != kDispositionOpen && disposition != kDispositionOpenIf) ||
                   (disposition == kDispositionOpenIf && !exists);
    if (!exists && (disposition == kDispositionOpen || disposition == kDispositionOverwrite)) {
      return kStatusObjectNameNotFound;
    }
    if (creates || write) return kStatusAccessDenied;
  }
  uint32_t hostDisposition = kFileCreateAlways;
  switch (disposition) {
    case kDispositionOpen:
      hostDisposition = kFileOpenExisting;
      *information = kFileOpened;
      break;
    case kDispositionCreate:
      hostDisposition = kFileCreateNew;
      *information = kFileCreated;
      break;
    case kDispositionOpenIf:
      hostDisposition = kFileOpenAlways;
      *information = exists ? kFileOpened : kFileCreated;
      // The host open does not say which of the two happened, so the answer comes from the stat
      // taken just before it.
      break;
    case kDispositionOverwrite:
      hostDisposition = kFileTruncateExisting;
      *information = kFileOverwritten;
      break;
    default:  // supersede and overwrite-if
      *information = exists ? kFileOverwritten : kFileCreated;
      break;
  }
  uint32_t access = write ? kFileAccessRead | kFileAccessWrite : kFileAccessRead;
  FileResult result = FileOpen(hostPath, access, hostDisposition, file);
  return result == kFileOk ? kStatusSuccess : StatusOfFileResult(result);
}

uint32_t KW_STDCALL NtCreateFile(uint32_t* handle, uint32_t access, const ObjectAttributes* attributes,
                                 IoStatusBlock* io, const int64_t* allocationSize, uint32_t fileAttributes,
                                 uint32_t share, uint32_t disposition, uint32_t options) {
  // One bit of the mask is enough. An access of 0x80000000 shares none and is a read, while
  // 0xC0000000 shares 0x40000000 and is a write.
  bool write = (access & kWriteAccessMask) != 0;
  char ntPath[kNtPathChars];
  char hostPath[kHostPathChars];
  uint32_t locationReadOnly = 0;
  uint32_t status = ResolveObjectName(attributes, ntPath);
  if (status == kStatusSuccess) {
    // Anything but a plain open for reading may need a memory unit's folder to exist, so only that
    // case leaves a missing one unmade.
    uint32_t create = write || disposition != kDispositionOpen;
    status = MapDevicePathToHost(hostPath, ntPath, &locationReadOnly, create);
  }
  if (status != kStatusSuccess) {
    char name[300];  // the name as the game gave it, cut at 299 characters
    // ntPath may be empty or unfinished after a failure, so the warning shows the name the game
    // passed.
    CopyCountedString(attributes != nullptr ? attributes->objectName : nullptr, name, sizeof(name));
    LogMessage(kLogWarning, "NtCreateFile %s -> unmapped path (%08x)", name, status);
    SetIoStatus(io, status, kFileDoesNotExist);
    return status;
  }

  uint32_t information = kFileOpened;
  HostFile* file = nullptr;
  FileStatInfo info;
  // The result is not tested because a missing path is a normal case here; the branches below read
  // info.exists instead.
  FileStat(hostPath, &info);
  bool raw = RawPartitionNumber(ntPath) >= 0;
  // A raw partition is settled first, so neither the folder option nor the stat can turn it into a
  // folder.
  bool folder = !raw && ((options & kOptionFolder) || (info.exists && info.isFolder));
  if (raw) {
    // The image is opened for both reading and writing and created when absent, whatever the game
    // asked. The object's readOnly flag still holds back writes on a handle opened only to read.
    FileResult result = FileOpen(hostPath, kFileAccessRead | kFileAccessWrite, kFileOpenAlways, &file);
    status = result == kFileOk ? kStatusSuccess : StatusOfFileResult(result);
    if (status == kStatusSuccess) LogMessage(kLogInfo, "open raw volume %s -> %s", ntPath, hostPath);
  } else if (folder) {
    status = OpenFolder(info, disposition, options, locationReadOnly, hostPath, &information);
  } else {
    status = OpenFile(info, disposition, write, locationReadOnly, hostPath, &file, &information);
  }
  if (status != kStatusSuccess) {
    LogMessage(kLogInfo, "open %s failed: %08x", ntPath, status);
    SetIoStatus(io, status, kFileDoesNotExist);
    return status;
  }

  FileObject* object = NewFileObject(ntPath, hostPath);
  object->hostFile = file;
  object->isFolder = folder;
  object->rawVolume = raw;
  object->locationReadOnly = locationReadOnly;
  // A file opened to read in a writable location has readOnly set and locationReadOnly clear.
  // Writes are then refused, but queries do not show the file as read-only.
  object->readOnly = locationReadOnly || !write;
  object->deleteOnClose = (options & kOptionDeleteOnClose) != 0;
  uint32_t newHandle = AllocHandle(kHandleFile, object);
  *handle = newHandle;
  SetIoStatus(io, kStatusSuccess, information);
  if (folder) {
    if (Verbosity() > 2) {
      LogMessage(kLogTrace, "NtCreateFile dir %s -> %s handle %p", ntPath, hostPath, (void*)(uintptr_t)newHandle);
    }
    return kStatusSuccess;
  }
  // Reads prefer patchedCopy while writes go to the host file, so a writable handle served from
  // memory would not read back what it wrote. Raw partitions always read from their image.
  if (object->readOnly && !raw) {
    object->patchedCopy = LoadPatchedArchive(hostPath, object->ntPath, &object->patchedSize);
    // The music archive through the soundtrack's redirect and the movies' report join here once
    // the sound and movie parts answer.
  }
  if (!raw) {
    LogMessage(
        kLogInfo, "open %s (%s) -> handle %p", ntPath, object->readOnly ? "r" : "rw", (void*)(uintptr_t)newHandle);
  }
  NoteSaveOpened(object);
  return kStatusSuccess;
}

uint32_t KW_STDCALL NtOpenFile(uint32_t* handle, uint32_t access, const ObjectAttributes* attributes, IoStatusBlock* io,
                               uint32_t share, uint32_t options) {
  return NtCreateFile(handle, access, attributes, io, nullptr, 0, share, kDispositionOpen, options);
}
