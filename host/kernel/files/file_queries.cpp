// What the game asks of open files, folders and volumes, and what it changes about them.
#include "archive_slots.h"
#include "file_io.h"
#include "file_objects.h"
#include "file_records.h"
#include "kernel/nt_status.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"

// Answers queries about files, folders and volumes, and carries out renames, deletions, size
// changes and folder listings. Handle calls look up the file object, gather its facts and pass
// them to the record routines, which fill the game's buffer and say how much was written.
// Position, listing progress and the delete flag live in the file object, so they last from call
// to call and belong to one handle. An archive served from memory reports its patched size, both
// by handle and by name, to agree with what reads return.
static uint64_t SizeOf(const FileObject* object) {
  if (object->patchedCopy != nullptr) return object->patchedSize;
  return object->hostFile != nullptr ? FileSize(object->hostFile) : 0;
}

uint32_t KW_STDCALL NtQueryInformationFile(uint32_t handle, IoStatusBlock* io, void* buffer, uint32_t length,
                                           uint32_t infoClass) {
  FileObject* object = LookupFileObject(handle);
  if (object == nullptr) return kStatusInvalidHandle;
  FileStatInfo stat;
  // Time comes from the host path on each query, while size and position come from the open
  // object, since a patched archive's size differs from the host file's.
  FileStat(object->hostPath, &stat);
  FileFacts facts;
  facts.size = SizeOf(object);
  facts.lastWriteTime = stat.lastWriteTime;
  facts.position = object->position;
  // The location's attribute, as listings and NtQueryFullAttributesFile tell it: how the file was
  // opened does not make it read-only.
  facts.attributes = FileAttributesOf(object->isFolder, object->locationReadOnly);
  facts.isFolder = object->isFolder;
  // The object's address serves as the index, so two opens of the same file give different values.
  facts.fileIndex = (uint32_t)(uintptr_t)object;
  uint32_t written = 0;
  uint32_t status = AnswerFileQuery(infoClass, facts, buffer, length, &written);
  SetIoStatus(io, status, written);
  return status;
}

// A rename: the new name resolved and mapped as an open for writing would, then the host file moved.
// A file already there is replaced only when the game asks for it: a save is not lost to a rename.
static uint32_t Rename(FileObject* object, const FileRenameRecord* rename) {
  // Renaming needs a handle opened for writing, since readOnly is also set when the open asked for
  // no write access.
  if (object->readOnly) return kStatusAccessDenied;
  // The record holds the name's address as a number. These two structures only borrow the game's
  // buffer and need to last no longer than this call.
  AnsiString name = {rename->nameLength, rename->nameMaximumLength, (char*)(uintptr_t)rename->nameBuffer};
  ObjectAttributes attributes = {rename->rootDirectory, &name, 0};
  char ntPath[kNtPathChars];
  char hostPath[kHostPathChars];
  uint32_t readOnly = 0;
  uint32_t status = ResolveObjectName(&attributes, ntPath);
  // The last argument lets a missing memory-unit folder be made for the destination.
  if (status == kStatusSuccess) status = MapDevicePathToHost(hostPath, ntPath, &readOnly, 1);
  if (status != kStatusSuccess) return status;
  // The check at the top covers only the source; the destination may lie in another location, with
  // its own rule.
  if (readOnly) return kStatusAccessDenied;
  FileResult moved = kFileOk;
  if (rename->replaceIfExists != 0) {
    // MovePath tells only success or failure, so a name collision can be reported only from the
    // other branch.
    moved = MovePath(object->hostPath, hostPath) ? kFileOk : kFileOtherFailure;
  } else {
    moved = MovePathNoReplace(object->hostPath, hostPath);
  }
  if (moved == kFileAlreadyExists) return kStatusObjectNameCollision;
  if (moved != kFileOk) return kStatusAccessDenied;
  // Both paths must follow the move: later queries stat hostPath, delete-on-close removes it, and
  // relative opens join onto ntPath.
  StrCopyBounded(object->ntPath, ntPath, sizeof(object->ntPath));
  StrCopyBounded(object->hostPath, hostPath, sizeof(object->hostPath));
  return kStatusSuccess;
}

// Works in two passes: the first switch finds the size each class needs, the second acts. No byte
// of the buffer is read before its length and the handle's write access have been checked.
static uint32_t SetInformation(FileObject* object, const void* buffer, uint32_t length, uint32_t infoClass) {
  uint32_t needed = 0;
  switch (infoClass) {
    case kFileBasicClass: return kStatusSuccess;
    case kFileRenameClass: needed = sizeof(FileRenameRecord); break;
    case kFileDispositionClass: needed = 1; break;
    case kFilePositionClass:
    case kFileAllocationClass:
    case kFileEndOfFileClass: needed = 8; break;
    default:
      LogMessage(kLogWarning, "NtSetInformationFile class %u not implemented", infoClass);
      return kStatusInvalidParameter;
  }
  if (length < needed) return kStatusBufferTooSmall;
  bool changesFile =
      infoClass == kFileDispositionClass || infoClass == kFileAllocationClass || infoClass == kFileEndOfFileClass;
  // Setting the position is left out because it changes only the object, so a read-only handle may
  // seek. Rename makes its own check.
  if (changesFile && object->readOnly) return kStatusAccessDenied;
  uint64_t value = 0;
  // The value is copied out because the game's buffer need not be aligned for a 64-bit load.
  if (needed == 8) MemCopy(&value, buffer, 8);
  switch (infoClass) {
    case kFileRenameClass: return Rename(object, (const FileRenameRecord*)buffer);
    // Nothing is deleted yet: CloseFileObject does it. A later call with a zero byte takes the
    // request back, and also clears a delete-on-close option given at open.
    case kFileDispositionClass: object->deleteOnClose = *(const uint8_t*)buffer != 0; return kStatusSuccess;
    case kFilePositionClass: object->position = value; return kStatusSuccess;
    default: break;
  }
  // A folder has no host file, so its size cannot be set.
  if (object->hostFile == nullptr) return kStatusInvalidDeviceRequest;
  // Allocation only ever grows the file. With 4096 bytes present, asking for 1000 changes nothing
  // and 8192 extends it, whereas the end-of-file class would cut the file to 1000.
  if (infoClass == kFileAllocationClass && FileSize(object->hostFile) >= value) return kStatusSuccess;
  return FileSetSize(object->hostFile, value) ? kStatusSuccess : kStatusAccessDenied;
}

uint32_t KW_STDCALL NtSetInformationFile(uint32_t handle, IoStatusBlock* io, const void* buffer, uint32_t length,
                                         uint32_t infoClass) {
  FileObject* object = LookupFileObject(handle);
  if (object == nullptr) return kStatusInvalidHandle;
  uint32_t status = SetInformation(object, buffer, length, infoClass);
  SetIoStatus(io, status, 0);
  return status;
}

uint32_t KW_STDCALL NtQueryVolumeInformationFile(uint32_t handle, IoStatusBlock* io, void* buffer, uint32_t length,
                                                 uint32_t infoClass) {
  // The handle only has to be valid; the answer does not depend on which file it is.
  if (LookupFileObject(handle) == nullptr) return kStatusInvalidHandle;
  uint32_t written = 0;
  uint32_t status = AnswerVolumeQuery(infoClass, buffer, length, &written);
  SetIoStatus(io, status, written);
  return status;
}

// Lists the folder again, without what the game must not see there, and keeps the pattern the
// listing is matched with.
static void ListAgain(FileObject* object, const AnsiString* name) {
  // The old listing must go first, as ListFolder overwrites the pointer and the count.
  if (object->listing != nullptr) FreeFolderList(object->listing, object->listingCount);
  ListFolder(object->hostPath, &object->listing, &object->listingCount);
  uint32_t kept = 0;
  // Closes the gaps in place and keeps the order. If entry 1 of four is hidden, entries 2 and 3
  // move to 1 and 2, and kept ends at 3.
  for (uint32_t i = 0; i < object->listingCount; i++) {
    if (HiddenFromListing(object->hostPath, object->listing[i].name)) continue;
    if (kept != i) object->listing[kept] = object->listing[i];
    kept++;
  }
  object->listingCount = kept;
  object->listingNext = 0;
  // With no name, or an empty one, the pattern is "*" and everything matches. A longer name is cut
  // to 255 characters to leave room for the terminator.
  uint32_t length = name != nullptr && name->buffer != nullptr ? name->length : 0;
  if (length >= kListingPatternChars) length = kListingPatternChars - 1;
  MemCopy(object->pattern, length > 0 ? name->buffer : "*", length > 0 ? length : 1);
  object->pattern[length > 0 ? length : 1] = 0;
}

uint32_t KW_STDCALL NtQueryDirectoryFile(uint32_t handle, uint32_t event, IoCompletionRoutine apc, void* apcContext,
                                         IoStatusBlock* io, void* buffer, uint32_t length, uint32_t infoClass,
                                         const AnsiString* name, uint32_t restart) {
  FileObject* object = LookupFileObject(handle);
  if (object == nullptr || !object->isFolder) return kStatusInvalidHandle;
  if (infoClass != kFileDirectoryClass) {
    LogMessage(kLogWarning, "NtQueryDirectoryFile class %u not implemented", infoClass);
    return kStatusInvalidParameter;
  }
  // Checked before the listing is touched, so a buffer that is too small does not use up an entry.
  if (length < sizeof(FileDirectoryRecord)) return kStatusBufferTooSmall;
  // Only the low byte of restart counts: 0x100 does not restart, 0x101 does.
  bool fresh = object->listing == nullptr || name != nullptr || (restart & 0xFF) != 0;
  if (fresh) ListAgain(object, name);
  while (object->listingNext < object->listingCount) {
    // The index moves on before the match is tested, so entries passed over are not looked at
    // again by the next call.
    const FolderEntry& entry = object->listing[object->listingNext++];
    if (!WildcardMatch(object->pattern, entry.name)) continue;
    uint32_t written = 0;
    // An entry takes the read-only mark from the folder's location, not from how the folder was
    // opened.
    uint32_t attributes = FileAttributesOf(entry.isFolder, object->locationReadOnly);
    FillDirectoryRecord(entry, attributes, buffer, length, &written);
    CompleteFileCall(event, apc, apcContext, io, kStatusSuccess, written);
    return kStatusSuccess;
  }
  // A listing kept from an earlier call has run out; a fresh one had nothing to match.
  uint32_t status = fresh ? kStatusNoSuchFile : kStatusNoMoreFiles;
  CompleteFileCall(event, apc, apcContext, io, status, 0);
  return status;
}

uint32_t KW_STDCALL NtQueryFullAttributesFile(const ObjectAttributes* attributes, FileNetworkOpenRecord* out) {
  char ntPath[kNtPathChars];
  char hostPath[kHostPathChars];
  uint32_t readOnly = 0;
  uint32_t status = ResolveObjectName(attributes, ntPath);
  // Asking about a file must not make a memory unit's folder, hence the 0.
  if (status == kStatusSuccess) status = MapDevicePathToHost(hostPath, ntPath, &readOnly, 0);
  if (status != kStatusSuccess) return status;
  FileStatInfo info;
  if (!FileStat(hostPath, &info)) {
    LogMessage(kLogTrace, "attributes %s: not found", ntPath);
    return kStatusObjectNameNotFound;
  }
  uint64_t size = info.size;
  uint32_t patchedSize = 0;
  // The size has to agree with what a read-only open would serve, or the game could size its
  // buffer for the wrong length.
  if (!info.isFolder && LoadPatchedArchive(hostPath, ntPath, &patchedSize) != nullptr) size = patchedSize;
  FillNetworkOpenRecord(out, size, info.lastWriteTime, FileAttributesOf(info.isFolder, readOnly));
  return kStatusSuccess;
}

uint32_t KW_STDCALL NtDeviceIoControlFile(uint32_t handle, uint32_t event, IoCompletionRoutine apc, void* apcContext,
                                          IoStatusBlock* io, uint32_t code, const void* input, uint32_t inputLength,
                                          void* output, uint32_t outputLength) {
  FileObject* object = LookupFileObject(handle);
  if (object == nullptr) return kStatusInvalidHandle;
  LogMessage(kLogInfo, "disk ioctl %08x on %s", code, object->ntPath);
  uint32_t written = 0;
  // PartitionOfPath gives 0 when the path lies on no numbered partition. Its result cannot tell
  // that from partition 0, so the path is passed along as well.
  uint32_t status =
      AnswerDiskIoctl(code, PartitionOfPath(object->ntPath), object->ntPath, output, outputLength, &written);
  CompleteFileCall(event, apc, apcContext, io, status, written);
  return status;
}

uint32_t KW_STDCALL NtFsControlFile(uint32_t handle, uint32_t event, IoCompletionRoutine apc, void* apcContext,
                                    IoStatusBlock* io, uint32_t code, const void* input, uint32_t inputLength,
                                    void* output, uint32_t outputLength) {
  // The object is needed only for the log line, which shows "?" when there is none. The call still
  // completes, so a game waiting on the event or routine is not left hanging.
  const FileObject* object = LookupFileObject(handle);
  LogMessage(kLogInfo, "NtFsControlFile(%s, code %08x) ignored", object != nullptr ? object->ntPath : "?", code);
  CompleteFileCall(event, apc, apcContext, io, kStatusSuccess, 0);
  return kStatusSuccess;
}
