// The status file on disk. It is replaced in one step (a rename over it), so that a reader, which
// opens it with delete sharing, always finds a whole file: the old one or the new one.
#include <windows.h>

#include "hd_status.h"
#include "setup_paths.h"
#include "win32/program_copy_job.h"

namespace {

constexpr const wchar_t* kHdStatusFolder = L"Game Data\\PC\\textures";
constexpr const wchar_t* kHdStatusName = L"Game Data\\PC\\textures\\hd_status.txt";
constexpr const wchar_t* kHdStatusTemporaryName = L"Game Data\\PC\\textures\\hd_status.txt.tmp";
constexpr int kReplaceAttempts = 200;

// At most kHdStatusReadBytes bytes, NUL-ended; cut tells whether the file holds more.
bool ReadStatusText(char* buffer, size_t* length, bool* cut) {
  buffer[0] = 0;
  *length = 0;
  *cut = false;
  wchar_t path[kOwnPathChars + 1];
  JoinPath(path, kOwnPathChars + 1, gSetupPaths.workingFolder, kHdStatusName);
  HANDLE file = CreateFileW(path,
                            GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr,
                            OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  size_t got = 0;
  char more = 0;
  for (;;) {
    DWORD read = 0;
    bool inside = got < kHdStatusReadBytes;
    if (!ReadFile(
            file, inside ? buffer + got : &more, inside ? (DWORD)(kHdStatusReadBytes - got) : 1, &read, nullptr) ||
        read == 0) {
      break;
    }
    if (!inside) {
      *cut = true;
      break;
    }
    got += read;
  }
  CloseHandle(file);
  buffer[got] = 0;
  *length = got;
  return true;
}

}  // namespace

bool ReadHdStatus(char* buffer) {
  size_t length;
  bool cut;
  return ReadStatusText(buffer, &length, &cut);
}

void WriteHdStatus(const char* state, const char* note) {
  char old[kHdStatusReadBytes + 1];
  size_t oldLength;
  bool oldCut;
  ReadStatusText(old, &oldLength, &oldCut);
  char text[kHdStatusReadBytes + 1];
  size_t length = ComposeHdStatus(old, oldLength, oldCut, state, note, GetCurrentProcessId(), text);

  wchar_t folder[kOwnPathChars + 1], path[kOwnPathChars + 1], temporary[kOwnPathChars + 1];
  JoinPath(folder, kOwnPathChars + 1, gSetupPaths.workingFolder, kHdStatusFolder);
  JoinPath(path, kOwnPathChars + 1, gSetupPaths.workingFolder, kHdStatusName);
  JoinPath(temporary, kOwnPathChars + 1, gSetupPaths.workingFolder, kHdStatusTemporaryName);
  MakeFolderLevels(folder);
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  bool whole = WriteFile(file, text, (DWORD)length, &written, nullptr) && written == length;
  if (!CloseHandle(file) || !whole) return;
  // Wine refuses the replace while a reader has the file open; readers hold it for one read.
  for (int attempt = 0; attempt < kReplaceAttempts; attempt++) {
    if (MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) return;
    Sleep(1);
  }
}
