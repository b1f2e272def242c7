#include "win32/detached_process.h"

#include <windows.h>

#include "setup_modes.h"

bool StartDetachedProcess(const wchar_t* program, const wchar_t* arguments, const wchar_t* currentFolder) {
  wchar_t line[kDetachedCommandLineChars + 1];
  BuildDetachedCommandLine(program, arguments, line, kDetachedCommandLineChars + 1);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  // No standard handles either: Wine would otherwise hand the child copies of the setup's own, and
  // whoever reads the setup's output would wait for the child to end.
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, currentFolder, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}
