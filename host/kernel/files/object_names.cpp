#include "object_names.h"

#include "kernel/nt_status.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

// Written by the game's threads (IoCreateSymbolicLink, IoDeleteSymbolicLink) while others resolve
// names through it: every look at an entry and every change happens under the lock, and what a
// caller keeps of an entry is a copy.
static SymlinkEntry gSymlinks[kSymlinkEntryCount];
static HostLock gSymlinkLock;

static int32_t FindLocked(const char* name) {
  for (uint32_t i = 0; i < kSymlinkEntryCount; i++) {
    if (gSymlinks[i].name[0] != 0 && StrCompareNoCase(gSymlinks[i].name, name) == 0) return (int32_t)i;
  }
  return -1;
}

int32_t SymlinkTableFind(const char* name) {
  HostLockEnter(&gSymlinkLock);
  int32_t found = FindLocked(name);
  HostLockLeave(&gSymlinkLock);
  return found;
}

int SymlinkTableSet(const char* name, const char* target) {
  char cut[kSymlinkNameChars];
  StrCopyBounded(cut, name, sizeof(cut));
  HostLockEnter(&gSymlinkLock);
  int32_t found = FindLocked(cut);
  for (uint32_t i = 0; i < kSymlinkEntryCount && found < 0; i++) {
    if (gSymlinks[i].name[0] == 0) found = (int32_t)i;
  }
  if (found >= 0) {
    StrCopyBounded(gSymlinks[found].target, target, kSymlinkTargetChars);
    if (gSymlinks[found].name[0] == 0) StrCopyBounded(gSymlinks[found].name, cut, kSymlinkNameChars);
  }
  HostLockLeave(&gSymlinkLock);
  if (found < 0) LogMessage(kLogWarning, "symlink table full");
  return found >= 0;
}

void AddSymbolicLink(const char* name, const char* target) { SymlinkTableSet(name, target); }

uint32_t SymlinkTableRemove(const char* name) {
  uint32_t removed = 0;
  HostLockEnter(&gSymlinkLock);
  for (uint32_t i = 0; i < kSymlinkEntryCount; i++) {
    if (gSymlinks[i].name[0] != 0 && StrCompareNoCase(gSymlinks[i].name, name) == 0) {
      gSymlinks[i].name[0] = 0;
      gSymlinks[i].target[0] = 0;
      removed++;
    }
  }
  HostLockLeave(&gSymlinkLock);
  return removed;
}

int SymlinkTableCopy(uint32_t index, SymlinkEntry* out) {
  if (index >= kSymlinkEntryCount) return 0;
  HostLockEnter(&gSymlinkLock);
  *out = gSymlinks[index];
  HostLockLeave(&gSymlinkLock);
  return 1;
}

// The target of the link of that name, copied out; false when there is none.
static bool CopyLinkTarget(const char* name, char out[kSymlinkTargetChars]) {
  HostLockEnter(&gSymlinkLock);
  int32_t found = FindLocked(name);
  if (found >= 0) StrCopyBounded(out, gSymlinks[found].target, kSymlinkTargetChars);
  HostLockLeave(&gSymlinkLock);
  return found >= 0;
}

// Normalises in place, keeping at most limit - 1 characters; the length.
static uint32_t NormaliseWithin(char* path, uint32_t limit) {
  uint32_t out = 0;
  for (uint32_t in = 0; path[in] != 0 && out < limit - 1; in++) {
    char c = path[in] == '/' ? '\\' : path[in];
    if (c == '\\' && out > 0 && path[out - 1] == '\\') continue;
    path[out++] = c;
  }
  while (out > 1 && path[out - 1] == '\\') out--;
  path[out] = 0;
  return out;
}

void NormaliseObjectPath(char* path) { NormaliseWithin(path, kNtPathChars); }

// A path normalised in its own larger buffer, then kept whole in out or refused: a path cut to fit
// would name another file.
static uint32_t KeepWhole(char* path, uint32_t size, char out[kNtPathChars]) {
  out[0] = 0;
  if (NormaliseWithin(path, size) >= kNtPathChars) return kStatusObjectNameInvalid;
  StrCopyBounded(out, path, kNtPathChars);
  return kStatusSuccess;
}

uint32_t JoinObjectName(const char* name, uint32_t nameLength, uint32_t root, const char* rootPath,
                        char out[kNtPathChars]) {
  char taken[kObjectNameChars];
  uint32_t length = nameLength < kObjectNameChars - 1 ? nameLength : kObjectNameChars - 1;
  if (name == nullptr) length = 0;
  for (uint32_t i = 0; i < length; i++) taken[i] = name[i];
  taken[length] = 0;
  // Room for the root's path and the name before the whole is held to an NT path's length.
  char joined[kNtPathChars + kObjectNameChars + 8];
  if (root >= kRootSpecialFirst) {
    if (root != kRootDosDevices) {
      LogMessage(kLogWarning, "unknown special root directory %p for %s", (void*)(uintptr_t)root, taken);
    }
    StrFormat(joined, sizeof(joined), "\\??\\%s", taken);
  } else if (root != 0) {
    if (rootPath == nullptr) {
      LogMessage(kLogWarning, "bad root directory handle %p for %s", (void*)(uintptr_t)root, taken);
      out[0] = 0;
      return kStatusInvalidHandle;
    }
    StrFormat(joined, sizeof(joined), "%s\\%s", rootPath, taken);
  } else {
    StrCopyBounded(joined, taken, sizeof(joined));
  }
  return KeepWhole(joined, sizeof(joined), out);
}

uint32_t ResolveObjectPath(const char* name, uint32_t nameLength, uint32_t root, const char* rootPath,
                           char out[kNtPathChars]) {
  char path[kNtPathChars];
  uint32_t status = JoinObjectName(name, nameLength, root, rootPath, path);
  if (status != kStatusSuccess) {
    out[0] = 0;
    return status;
  }
  bool dosDevices = StrCompareNoCaseN(path, "\\??\\", 4) == 0;
  if (!dosDevices && (path[0] == 0 || path[1] != ':')) {
    StrCopyBounded(out, path, kNtPathChars);
    return kStatusSuccess;
  }
  const char* drive = dosDevices ? path + 4 : path;
  bool hasDrive = drive[0] != 0 && drive[1] == ':';
  char linkName[8];
  StrFormat(linkName, sizeof(linkName), "\\??\\%c:", drive[0]);
  char target[kSymlinkTargetChars];
  if (!hasDrive || !CopyLinkTarget(linkName, target)) {
    // Named as the link it looked for, whichever way the drive was written.
    if (hasDrive) {
      LogMessage(kLogWarning, "no drive mapping for %s%s", linkName, drive + 2);
    } else {
      LogMessage(kLogWarning, "no drive mapping for %s", path);
    }
    out[0] = 0;
    return kStatusObjectPathNotFound;
  }
  char resolved[kSymlinkTargetChars + kNtPathChars];
  StrFormat(resolved, sizeof(resolved), "%s%s", target, drive + 2);
  return KeepWhole(resolved, sizeof(resolved), out);
}
