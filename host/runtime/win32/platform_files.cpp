// Files and folders. Host paths are UTF-8 with '/' or '\' separators; Windows gets UTF-16 with '\'.
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <atomic>

#include "platform_wide.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/platform_rules.h"
#include "runtime/string_routines.h"

// A transfer with an explicit offset costs a trip through Wine's server; one at the handle's own
// position does not. So each file keeps where its handle's position is and moves it only when a
// transfer starts elsewhere. The lock makes a move and its transfer one step for callers on
// several threads.
struct HostFile {
  HANDLE handle;
  SRWLOCK lock;
  uint64_t position;
  bool positionKnown;  // not after a failed transfer
};

FileResult FileResultFromWindowsError(uint32_t error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return kFileNotFound;
    case ERROR_PATH_NOT_FOUND: return kFilePathNotFound;
    case ERROR_ACCESS_DENIED: return kFileAccessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return kFileAlreadyExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return kFileDiskFull;
    default: return kFileOtherFailure;
  }
}

FileResult FileOpen(const char* path, uint32_t access, uint32_t disposition, HostFile** out) {
  static const DWORD kDispositions[] = {OPEN_EXISTING, CREATE_NEW, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING};
  *out = nullptr;
  if (disposition >= sizeof(kDispositions) / sizeof(kDispositions[0])) return kFileOtherFailure;
  wchar_t wide[kHostPathChars];
  HostPathToWide(path, wide, kHostPathChars, kWindowsPathCut);
  DWORD desired = 0;
  if (access & kFileAccessRead) desired |= GENERIC_READ;
  if (access & kFileAccessWrite) desired |= GENERIC_WRITE;
  HANDLE handle = CreateFileW(wide,
                              desired,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr,
                              kDispositions[disposition],
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileResultFromWindowsError(GetLastError());
  HostFile* file = (HostFile*)PageAlloc(sizeof(HostFile));
  if (file == nullptr) {
    CloseHandle(handle);
    return kFileOtherFailure;
  }
  file->handle = handle;
  InitializeSRWLock(&file->lock);
  file->position = 0;
  file->positionKnown = true;
  *out = file;
  return kFileOk;
}

void FileClose(HostFile* file) {
  if (file == nullptr) return;
  CloseHandle(file->handle);
  PageFree(file, sizeof(HostFile));
}

static std::atomic<uint32_t> gPositionMoves;

uint32_t FilePositionMoves() { return gPositionMoves.load(std::memory_order_relaxed); }

// With the file's lock held: the handle's position at offset.
static bool MoveTo(HostFile* file, uint64_t offset) {
  if (file->positionKnown && file->position == offset) return true;
  gPositionMoves.fetch_add(1, std::memory_order_relaxed);
  LARGE_INTEGER to;
  to.QuadPart = (LONGLONG)offset;
  file->positionKnown = SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN) != 0;
  file->position = offset;
  return file->positionKnown;
}

FileResult FileReadAt(HostFile* file, void* buffer, uint32_t count, uint64_t offset, uint32_t* bytesRead) {
  *bytesRead = 0;
  FileResult result = kFileOk;
  DWORD done = 0;
  AcquireSRWLockExclusive(&file->lock);
  if (!MoveTo(file, offset)) {
    result = FileResultFromWindowsError(GetLastError());
  } else if (!ReadFile(file->handle, buffer, count, &done, nullptr)) {
    DWORD error = GetLastError();
    file->positionKnown = false;
    done = 0;
    if (error != ERROR_HANDLE_EOF) result = FileResultFromWindowsError(error);  // at or past the end: nothing read
  } else {
    file->position = offset + done;
  }
  ReleaseSRWLockExclusive(&file->lock);
  *bytesRead = done;
  return result;
}

FileResult FileWriteAt(HostFile* file, const void* buffer, uint32_t count, uint64_t offset, uint32_t* bytesWritten) {
  *bytesWritten = 0;
  FileResult result = kFileOk;
  DWORD done = 0;
  AcquireSRWLockExclusive(&file->lock);
  if (!MoveTo(file, offset)) {
    result = FileResultFromWindowsError(GetLastError());
  } else if (!WriteFile(file->handle, buffer, count, &done, nullptr)) {
    result = FileResultFromWindowsError(GetLastError());
    file->positionKnown = false;
    done = 0;
  } else {
    file->position = offset + done;
  }
  ReleaseSRWLockExclusive(&file->lock);
  *bytesWritten = done;
  return result;
}

uint64_t FileSize(HostFile* file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file->handle, &size)) return 0;
  return (uint64_t)size.QuadPart;
}

int FileSetSize(HostFile* file, uint64_t size) {
  FILE_END_OF_FILE_INFO info;
  info.EndOfFile.QuadPart = (LONGLONG)size;
  return SetFileInformationByHandle(file->handle, FileEndOfFileInfo, &info, sizeof(info)) != 0;
}

static uint64_t JoinTime(FILETIME time) { return ((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime; }

int FileStat(const char* path, FileStatInfo* out) {
  MemFill(out, 0, sizeof(*out));
  wchar_t wide[kHostPathChars];
  HostPathToWide(path, wide, kHostPathChars, kWindowsPathCut);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide, GetFileExInfoStandard, &data)) return 0;
  out->exists = 1;
  out->isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  out->size = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  out->lastWriteTime = JoinTime(data.ftLastWriteTime);
  return 1;
}

int MakeFolder(const char* path) {
  wchar_t wide[kHostPathChars];
  HostPathToWide(path, wide, kHostPathChars, kWindowsPathCut);
  if (CreateDirectoryW(wide, nullptr)) return 1;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return 0;
  DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int DeletePath(const char* path) {
  wchar_t wide[kHostPathChars];
  HostPathToWide(path, wide, kHostPathChars, kWindowsPathCut);
  if (DeleteFileW(wide)) return 1;
  return RemoveDirectoryW(wide) != 0;
}

int DeleteToRecycleBin(const char* path) {
  // One buffer for the whole process: the callers never run two of these at once.
  static wchar_t from[kHostPathBufferChars];
  HostPathToWide(path, from, kWindowsListPathCut + 1, kWindowsListPathCut);
  from[lstrlenW(from) + 1] = 0;  // the list of names ends in a second NUL
  SHFILEOPSTRUCTW operation;
  MemFill(&operation, 0, sizeof(operation));
  operation.wFunc = FO_DELETE;
  operation.pFrom = from;
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  int result = SHFileOperationW(&operation);
  return result == 0 && !operation.fAnyOperationsAborted;
}

int MovePath(const char* from, const char* to) {
  wchar_t wideFrom[kHostPathChars];
  wchar_t wideTo[kHostPathChars];
  HostPathToWide(from, wideFrom, kHostPathChars, kWindowsPathCut);
  HostPathToWide(to, wideTo, kHostPathChars, kWindowsPathCut);
  return MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

FileResult MovePathNoReplace(const char* from, const char* to) {
  wchar_t wideFrom[kHostPathChars];
  wchar_t wideTo[kHostPathChars];
  HostPathToWide(from, wideFrom, kHostPathChars, kWindowsPathCut);
  HostPathToWide(to, wideTo, kHostPathChars, kWindowsPathCut);
  // Windows itself refuses a taken name, so no other thread can slip a file in between.
  if (MoveFileExW(wideFrom, wideTo, MOVEFILE_COPY_ALLOWED)) return kFileOk;
  return FileResultFromWindowsError(GetLastError());
}

// A listing carries its own byte size in front of the entries so that it can be given back whole.
enum : uint32_t { kListingHeaderBytes = 16, kListingFirstCapacity = 64 };

static FolderEntry* NewListing(uint32_t capacity) {
  uint32_t bytes = kListingHeaderBytes + capacity * (uint32_t)sizeof(FolderEntry);
  uint8_t* block = (uint8_t*)PageAlloc(bytes);
  if (block == nullptr) return nullptr;
  *(uint32_t*)block = bytes;
  return (FolderEntry*)(block + kListingHeaderBytes);
}

static uint32_t ListingCapacity(FolderEntry* entries) {
  uint32_t bytes = *(uint32_t*)((uint8_t*)entries - kListingHeaderBytes);
  return (bytes - kListingHeaderBytes) / (uint32_t)sizeof(FolderEntry);
}

void FreeFolderList(FolderEntry* entries, uint32_t count) {
  (void)count;
  if (entries == nullptr) return;
  uint8_t* block = (uint8_t*)entries - kListingHeaderBytes;
  PageFree(block, *(uint32_t*)block);
}

int ListFolder(const char* path, FolderEntry** entries, uint32_t* count) {
  *count = 0;
  *entries = NewListing(kListingFirstCapacity);
  if (*entries == nullptr) return 0;
  char pattern[kWindowsPathBufferChars];
  HostPathToWindows(pattern, sizeof(pattern), path, kWindowsSearchFolderCut);
  StrAppendBounded(pattern, "\\*", sizeof(pattern));
  wchar_t wide[kWindowsPathBufferChars];
  if (!Utf8ToWide(pattern, wide, kWindowsPathBufferChars)) return -1;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide, &found);
  // No match at all is an empty folder (a drive's root has no "." entry); anything else is no folder.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
  do {
    if (lstrcmpW(found.cFileName, L".") == 0 || lstrcmpW(found.cFileName, L"..") == 0) continue;
    if (*count == ListingCapacity(*entries)) {
      FolderEntry* grown = NewListing(*count * 2);
      if (grown == nullptr) break;
      MemCopy(grown, *entries, *count * (uint32_t)sizeof(FolderEntry));
      FreeFolderList(*entries, *count);
      *entries = grown;
    }
    FolderEntry* entry = &(*entries)[*count];
    // Up to MAX_PATH UTF-16 units may need more than the entry's bytes: cut at a character.
    char name[sizeof(found.cFileName) / sizeof(found.cFileName[0]) * 3 + 1];
    WideToUtf8(found.cFileName, name, sizeof(name));
    CopyUtf8Cut(entry->name, sizeof(entry->name), name);
    entry->isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry->size = ((uint64_t)found.nFileSizeHigh << 32) | found.nFileSizeLow;
    entry->lastWriteTime = JoinTime(found.ftLastWriteTime);
    (*count)++;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return 0;
}

const char* ProgramFolder() {
  // Worked out on the main thread during start-up, before other threads exist.
  static char folder[kHostPathChars];
  static bool known;
  if (known) return folder;
  // The whole path first, however long, so that a folder too long to keep is named, not cut.
  enum : uint32_t { kLongestPath = 0x8000 };
  static wchar_t wide[kLongestPath];
  static char whole[kLongestPath * 3];
  DWORD length = GetModuleFileNameW(nullptr, wide, kLongestPath);
  if (length == 0 || length >= kLongestPath) FatalError("the program could not read its own path");
  WideToUtf8(wide, whole, sizeof(whole));
  uint32_t bytes = ProgramFolderOf(whole, folder, sizeof(folder));
  if (bytes >= sizeof(folder)) {
    FatalError(
        "Kerbwick.exe is in a folder whose path has %u bytes, more than the %u this program can keep: move it "
        "to a folder with a shorter path. The folder is %s",
        bytes,
        (uint32_t)sizeof(folder) - 1,
        whole);
  }
  known = true;
  return folder;
}
