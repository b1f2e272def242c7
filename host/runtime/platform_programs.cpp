// Starting other programs (the setup program, companions) without waiting for them.
#include <windows.h>

#include "platform.h"
#include "platform_rules.h"
#include "string_routines.h"

// Host paths arrive as UTF-8 with '/' separators; each is put into Windows form and widened before
// the call. Returns 1 once the program has started, whatever it does afterwards, and 0 when a
// conversion or the start fails.
int StartProgram(const char* program, const char* commandLine, uint32_t flags, const char* folder) {
  char narrow[1200];
  HostPathToWindows(narrow, sizeof(narrow), program, 1099);
  wchar_t wideProgram[1200];
  if (MultiByteToWideChar(CP_UTF8, 0, narrow, -1, wideProgram, 1200) <= 0) return 0;
  // The system may write into the command line while it starts the program.
  static const int kLineChars = 4096;
  wchar_t line[kLineChars];
  // Given the length -1, the call converts the NUL too, so at most 4095 UTF-16 units of command
  // line fit. A longer one fails here instead of starting the program with cut arguments.
  if (MultiByteToWideChar(CP_UTF8, 0, commandLine, -1, line, kLineChars) <= 0) return 0;
  wchar_t wideFolder[1200];
  if (folder != nullptr) {
    HostPathToWindows(narrow, sizeof(narrow), folder, 1099);
    if (MultiByteToWideChar(CP_UTF8, 0, narrow, -1, wideFolder, 1200) <= 0) return 0;
  }
  DWORD creation = 0;
  if (flags & kProgramNoWindow) creation |= CREATE_NO_WINDOW;
  if (flags & kProgramBreakawayFromJob) creation |= CREATE_BREAKAWAY_FROM_JOB;
  if (flags & kProgramBelowNormalPriority) creation |= BELOW_NORMAL_PRIORITY_CLASS;
  STARTUPINFOW startup;
  MemFill(&startup, 0, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  if (!CreateProcessW(wideProgram, line, nullptr, nullptr, FALSE, creation, nullptr,
                      folder != nullptr ? wideFolder : nullptr, &startup, &process)) {
    return 0;
  }
  // Closing both handles leaves the new program running; keeping them would leak two handles per
  // start.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 1;
}
