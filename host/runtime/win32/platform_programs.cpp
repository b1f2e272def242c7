// Starting other programs (the setup program, companions) without waiting for them.
#include <windows.h>

#include "platform_wide.h"
#include "runtime/host_paths.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

// Starts another program and returns at once, telling the caller only whether the start succeeded.
// The program path, command line and optional folder are first converted to UTF-16, and a failed
// conversion returns 0 before any process exists. The host's own flag bits are then translated
// into Windows creation flags for CreateProcessW.
int StartProgram(const char* program, const char* commandLine, uint32_t flags, const char* folder) {
  wchar_t wideProgram[kWindowsPathBufferChars];
  if (!HostPathToWide(program, wideProgram, kWindowsPathBufferChars, kWindowsProgramPathCut)) return 0;
  // The system may write into the command line while it starts the program.
  static const int kLineChars = 4096;
  wchar_t line[kLineChars];
  if (!Utf8ToWide(commandLine, line, kLineChars)) return 0;
  wchar_t wideFolder[kWindowsPathBufferChars];
  // Without a folder the buffer stays unset and CreateProcessW gets null, so the new program
  // inherits this process's current directory.
  if (folder != nullptr) {
    if (!HostPathToWide(folder, wideFolder, kWindowsPathBufferChars, kWindowsProgramPathCut)) return 0;
  }
  DWORD creation = 0;
  if (flags & kProgramNoWindow) creation |= CREATE_NO_WINDOW;
  if (flags & kProgramBreakawayFromJob) creation |= CREATE_BREAKAWAY_FROM_JOB;
  if (flags & kProgramBelowNormalPriority) creation |= BELOW_NORMAL_PRIORITY_CLASS;
  STARTUPINFOW startup;
  MemFill(&startup, 0, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  if (!CreateProcessW(wideProgram,
                      line,
                      nullptr,
                      nullptr,
                      FALSE,
                      creation,
                      nullptr,
                      folder != nullptr ? wideFolder : nullptr,
                      &startup,
                      &process)) {
    return 0;
  }
  // Closing the handles does not stop the program; keeping them would hold its kernel objects open
  // until this process ends.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 1;
}
