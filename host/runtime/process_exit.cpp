// The ways the process ends: the orderly exit, the fatal stop and the crash report.
#include "crash_walk.h"
#include "log.h"
#include "platform.h"
#include "process_frame.h"
#include "string_routines.h"

// With a console open there is no box, so neither FatalError nor CrashFilter waits for a click;
// ExitHost then holds the console open instead.
void ShowErrorBox(const char* text) {
  if (gConsoleOpened.load()) return;
  static char message[1400];
  StrFormat(message, sizeof(message), "%s\n\nDetails are in Kerbwick.log next to Kerbwick.exe.", text);
  ShowSystemErrorBox(message, "The Quimbles Kerbwick");
}

// Codes other than 0 skip the closing line, so a log without it points to a run that failed or was
// cut short.
void ExitHost(uint32_t code) {
  if (code == 0) LogMessage(kLogInfo, "closed normally");
  if (gConsoleOpened.load()) {
    gVerbosity.store(-1);
    static const char kPause[] = "\nPress Enter to close this window.\n";
    WriteStandardOutput(kPause, sizeof(kPause) - 1);
    WaitForStandardInputLine();
  }
  EndProcess(code);
}

void FatalError(const char* format, ...) {
  static char message[1024];
  va_list args;
  va_start(args, format);
  StrFormatV(message, sizeof(message), format, args);
  va_end(args);
  // The finished message goes in as an argument, because a '%' inside it would otherwise be read
  // as a format again.
  LogMessage(kLogError, "%s", message);
  static const char kStopping[] = "FATAL - stopping.\n";
  LogWriteRaw(kStopping, sizeof(kStopping) - 1);
  ShowErrorBox(message);
  ExitHost(1);
}

void CrashFilter(const CrashRecord* crash) {
  LogPrepareForCrash();
  // The access address is reported only when the exception carries at least two parameters, as an
  // access violation does; otherwise 0 is printed.
  LogMessage(kLogError,
             "CRASH: exception %08x at eip=%08x (access address %08x)",
             crash->code,
             crash->address,
             crash->parameterCount >= 2 ? crash->accessAddress : 0);
  LogMessage(kLogError,
             "  eax=%08x ebx=%08x ecx=%08x edx=%08x esi=%08x edi=%08x ebp=%08x esp=%08x",
             crash->eax,
             crash->ebx,
             crash->ecx,
             crash->edx,
             crash->esi,
             crash->edi,
             crash->ebp,
             crash->esp);
  // Only the committed part of the thread's stack is read: a convention mistake can leave esp
  // anywhere, and the report must not fault on the words above it.
  if (crash->esp >= crash->stackLimit && crash->esp < crash->stackTop) {
    CrashCaller callers[kCrashCallersMax];
    // Whole 4-byte words from esp up to the stack's top: esp 0x0019FF00 under a top of 0x001A0000
    // gives 0x100 / 4 = 64 words to search.
    uint32_t words = (crash->stackTop - crash->esp) / 4;
    uint32_t found = FindGameCallers((const uint32_t*)(uintptr_t)crash->esp, words, ReadProcessByte, callers);
    for (uint32_t i = 0; i < found; i++) {
      LogMessage(kLogError, "  called from %08x (stack +%x)", callers[i].callSite, callers[i].stackOffset);
    }
  } else {
    LogMessage(kLogError, "  esp is outside the thread's stack: no return addresses looked for");
  }
  // Comes after the registers and callers, so those lines have already been passed to the log if
  // this report goes wrong.
  LogMemoryReport("at the crash");
  LogMessage(kLogError, "Please send Kerbwick.log to Orvik.");
  ShowErrorBox("The game stopped because of an unexpected error.");
  ExitHost(3);
}
