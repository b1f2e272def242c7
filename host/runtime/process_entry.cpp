/*
 * Prepares the process, then passes the split command line to HostMain and its result to ExitHost.
 * The TLS slot is settled first, and a failure there ends the process with code 2 before any
 * console or crash handler exists.
 */
#include "command_line.h"
#include "log.h"
#include "platform.h"
#include "process_frame.h"
#include "string_routines.h"

extern "C" void ProcessEntry() {
  GlobalLockInit();
  // The game reads the slot through fs:[0xE10 + 4 * index], which reaches only the first 64 slots.
  if (TlsSlotAllocate() > 63) {
    static const char kNoSlot[] = "TLS slot unavailable\n";
    WriteStandardOutput(kNoSlot, sizeof(kNoSlot) - 1);
    EndProcess(2);
  }
  const char* raw = ProcessCommandLine();
  if (StrFind(raw, "--console") != nullptr && OpenProcessConsole()) gConsoleOpened.store(1);
  InstallCrashHandler(CrashFilter);
  RequestTimerResolution();
  DeclareDpiAware();
  static char line[kCommandLineMaxBytes + 1];
  static char* words[kCommandLineMaxWords];
  // Splitting works on this copy, which is static like the word table.
  StrCopyBounded(line, raw, sizeof(line));
  uint32_t count = SplitCommandLine(line, words, kCommandLineMaxWords);
  ExitHost((uint32_t)HostMain((int)count, words));
}
