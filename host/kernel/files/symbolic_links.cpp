// The drive-link exports over the symbolic-link table.
#include "file_exports.h"
#include "file_objects.h"
#include "kernel/kernel_objects.h"
#include "kernel/nt_status.h"
#include "object_names.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"

// Both counted strings are copied into sized local buffers first, because the %s in the log line
// needs text that ends in a NUL. The same two buffers are then handed to the link table.
uint32_t KW_STDCALL IoCreateSymbolicLink(const AnsiString* linkName, const AnsiString* deviceName) {
  char name[kSymlinkNameChars];
  char target[kSymlinkTargetChars];
  CopyCountedString(linkName, name, sizeof(name));
  CopyCountedString(deviceName, target, sizeof(target));
  LogMessage(kLogInfo, "IoCreateSymbolicLink %s -> %s", name, target);
  SymlinkTableSet(name, target);
  return kStatusSuccess;
}

uint32_t KW_STDCALL IoDeleteSymbolicLink(const AnsiString* linkName) {
  char name[kSymlinkNameChars];
  CopyCountedString(linkName, name, sizeof(name));
  LogMessage(kLogInfo, "IoDeleteSymbolicLink %s", name);
  SymlinkTableRemove(name);
  return kStatusSuccess;
}

// Nothing is unmounted: the name is logged and success returned, and the link table is not
// touched.
uint32_t KW_STDCALL IoDismountVolumeByName(const AnsiString* name) {
  char text[kSymlinkTargetChars];
  CopyCountedString(name, text, sizeof(text));
  LogMessage(kLogInfo, "IoDismountVolumeByName %s", text);
  return kStatusSuccess;
}

uint32_t KW_STDCALL NtOpenSymbolicLinkObject(uint32_t* handle, const ObjectAttributes* attributes) {
  if (attributes == nullptr) return kStatusInvalidParameter;
  const AnsiString* name = attributes->objectName;
  char path[kNtPathChars];
  // Links live in the DOS devices folder, so a root there is only ever that folder.
  uint32_t root = attributes->rootDirectory >= kRootSpecialFirst ? attributes->rootDirectory : 0;
  // A null name is joined as an empty one of length 0. A root below kRootSpecialFirst, such as an
  // ordinary handle, has already been turned into 0.
  JoinObjectName(name != nullptr ? name->buffer : nullptr, name != nullptr ? name->length : 0, root, nullptr, path);
  int32_t entry = SymlinkTableFind(path);
  if (entry < 0) {
    LogMessage(kLogInfo, "NtOpenSymbolicLinkObject %s: not found", path);
    return kStatusObjectNameNotFound;
  }
  *handle = AllocHandle(kHandleSymbolicLink, (void*)(uintptr_t)(entry + 1));
  return kStatusSuccess;
}

uint32_t KW_STDCALL NtQuerySymbolicLinkObject(uint32_t handle, AnsiString* target, uint32_t* length) {
  if (GetHandleKind(handle) != kHandleSymbolicLink) return kStatusInvalidHandle;
  // NtOpenSymbolicLinkObject stores the table index plus one as the handle's object, so that entry
  // 0 is not kept as a null pointer. The one is taken off again here.
  uint32_t index = (uint32_t)(uintptr_t)LookupHandle(handle, kHandleSymbolicLink) - 1;
  SymlinkEntry entry = {};
  // When the entry cannot be copied from the table, the target reads as empty and the call still
  // succeeds with length 0.
  const char* text = SymlinkTableCopy(index, &entry) ? entry.target : "";
  uint32_t textLength = StrLength(text);
  // Checked before anything is written, so a refused call leaves the buffer and both lengths as
  // they were. The NUL is neither counted nor copied: a target of exactly maximumLength characters
  // fits.
  if (textLength > target->maximumLength) return kStatusBufferTooSmall;
  MemCopy(target->buffer, text, textLength);
  target->length = (uint16_t)textLength;
  if (length != nullptr) *length = textLength;
  return kStatusSuccess;
}
