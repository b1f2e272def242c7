#include "win32/setup_log.h"

#include <windows.h>

#include "setup_paths.h"

namespace {
struct SetupLogFile {
  wchar_t path[kOwnPathChars + 1];
  bool open;
};
SetupLogFile gLog;
}  // namespace

void OpenSetupLog(const wchar_t* folder) {
  JoinPath(gLog.path, kOwnPathChars + 1, folder, L"KerbwickSetup.log");
  gLog.open = true;
}

void SetupLog(const char* text, const char* more) {
  if (!gLog.open) return;
  char line[2048] = "";
  TextAppend(line, sizeof(line) - 2, text);
  TextAppend(line, sizeof(line) - 2, more);
  TextAppend(line, sizeof(line), "\r\n");
  // One append-only write per line, so lines of several writers never interleave.
  HANDLE file = CreateFileW(gLog.path,
                            FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr,
                            OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line, (DWORD)TextLength(line), &written, nullptr);
  CloseHandle(file);
}
