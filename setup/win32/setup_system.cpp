#include "win32/setup_system.h"

#include "setup_paths.h"

bool IsFile(const wchar_t* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const wchar_t* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFileUnder(const wchar_t* folder, const wchar_t* name) {
  wchar_t path[kOwnPathChars + 1];
  JoinPath(path, kOwnPathChars + 1, folder, name);
  return IsFile(path);
}
