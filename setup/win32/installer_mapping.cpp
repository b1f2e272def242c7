// The installer build's payload: the own file, mapped read-only for the life of the process.
#include <windows.h>

#include "installer_payload.h"

bool OpenInstallerPayload(const WideChar* ownPath) {
  HANDLE file =
      CreateFileW(ownPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  const uint8_t* view = nullptr;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 4096) {
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping != nullptr) {
      view = (const uint8_t*)MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      // The view keeps the mapping and the file.
      CloseHandle(mapping);
    }
  }
  CloseHandle(file);
  if (view == nullptr) return false;
  if (!IsInstallerImage(view, (uint64_t)size.QuadPart)) {
    UnmapViewOfFile(view);
    return false;
  }
  gInstallerPayload = {view, (uint64_t)size.QuadPart};
  return true;
}
