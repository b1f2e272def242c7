// A program built exactly like Kerbwick.exe (no C runtime, the same process frame) whose main routine
// does one thing a test asks for, so the tests can watch the frame from outside.
//   burn-tls      take every thread-local slot up to 64 first, so the frame's own slot check fails
//   crash         write through a null pointer from a call chain
//   crash-esp     the same on a thread whose esp moved below its stack, to the end of a committed
//                 block with nothing committed above it (as a convention mistake can leave it)
//   crash-in-log  log a line whose text lies at an address that cannot be read: the crash comes
//                 while the log writes, with its lock held
//   fatal TEXT    stop with a fatal error
//   list FOLDER   print the name of each entry that ListFolder gives, in hexadecimal, a line each
//   log-threads N T  N threads each log T numbered lines at once, then exit 0
//   long-line N   log one information line of N bytes, then exit 0
//   trace         log a trace and an information line at the start verbosity, then exit 0
#include "probe_number.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/process_frame.h"
#include "runtime/string_routines.h"

#include <windows.h>

static void OpenProbeLog() {
  char path[kHostPathBufferChars];
  StrFormat(path, sizeof(path), "%s/Kerbwick.log", ProgramFolder());
  OpenLog(path);
}

static std::atomic<uint32_t> gLinesPerThread;
static std::atomic<uint32_t> gThreadsDone;

static void LogLines(void* argument) {
  uint32_t thread = (uint32_t)(uintptr_t)argument;
  uint32_t lines = gLinesPerThread.load();
  for (uint32_t i = 0; i < lines; i++) {
    LogMessage(kLogInfo,
               "probe: thread %u line %u of a line long enough to be written in more than one piece "
               "if the log did not hold its lock around the whole of it ................................",
               thread,
               i);
  }
  GlobalLockEnter();
  gThreadsDone.fetch_add(1);
  GlobalCondWakeAll();
  GlobalLockLeave();
}

__attribute__((noinline)) static void CrashDeep(volatile uint32_t* target) { *target = 0x1234; }

// A block below a thread's stack: 64 KB committed (room for the crash report's own frames), the next
// 64 KB only reserved, so that the first word at the new esp cannot be read. The block is taken
// before the thread, whose stack then lies above it.
static uint8_t* gBelowTheStack;

static void CrashWithEspOutsideTheStack(void*) {
  uint32_t stackLimit;
  asm volatile("movl %%fs:0xE0C, %0" : "=r"(stackLimit));  // the thread block's DeallocationStack
  uint8_t* esp = gBelowTheStack + 0x10000;
  if ((uint32_t)(uintptr_t)esp + 0x10000 > stackLimit) {
    LogMessage(kLogError, "probe: the block is not below the stack");
    EndProcess(12);
  }
  LogMessage(kLogInfo, "probe: esp goes to %08x", (uint32_t)(uintptr_t)esp);
  asm volatile("movl %0, %%esp\n\tmovl $0x1234, 0" : : "r"(esp) : "memory");
}

static void StartCrashWithEspOutsideTheStack() {
  gBelowTheStack = (uint8_t*)VirtualAlloc(nullptr, 0x20000, MEM_RESERVE, PAGE_NOACCESS);
  if (gBelowTheStack == nullptr || VirtualAlloc(gBelowTheStack, 0x10000, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    LogMessage(kLogError, "probe: no block");
    return;
  }
  StartThread(CrashWithEspOutsideTheStack, nullptr, 65536);
  GlobalLockEnter();
  while (true) GlobalCondWait(-1);
}

int HostMain(int count, char** words) {
  if (count < 2) return 10;
  const char* action = words[1];
  const char* argument = count > 2 ? words[2] : nullptr;
  OpenProbeLog();
  if (StrCompare(action, "crash") == 0) {
    CrashDeep((volatile uint32_t*)nullptr);
    return 11;
  }
  if (StrCompare(action, "crash-esp") == 0) {
    StartCrashWithEspOutsideTheStack();
    return 11;
  }
  if (StrCompare(action, "crash-in-log") == 0) {
    LogMessage(kLogInfo, "probe: %s", (const char*)(uintptr_t)0x10);
    return 11;
  }
  if (StrCompare(action, "fatal") == 0) FatalError("probe stopped: %s", argument ? argument : "(no text)");
  if (StrCompare(action, "list") == 0 && argument != nullptr) {
    FolderEntry* entries = nullptr;
    uint32_t entryCount = 0;
    ListFolder(argument, &entries, &entryCount);
    for (uint32_t i = 0; i < entryCount; i++) {
      char line[600];
      uint32_t length = 0;
      for (const char* c = entries[i].name; *c != 0 && length < sizeof(line) - 3; c++) {
        length += StrFormat(line + length, sizeof(line) - length, "%02x", (uint8_t)*c);
      }
      line[length++] = '\n';
      WriteStandardOutput(line, length);
    }
    FreeFolderList(entries, entryCount);
    return 0;
  }
  if (StrCompare(action, "log-threads") == 0) {
    uint32_t threads = ParseNumber(argument);
    gLinesPerThread.store(count > 3 ? ParseNumber(words[3]) : 100);
    for (uint32_t i = 0; i < threads; i++) StartThread(LogLines, (void*)(uintptr_t)i, 65536);
    GlobalLockEnter();
    while (gThreadsDone.load() < threads) GlobalCondWait(-1);
    GlobalLockLeave();
    return 0;
  }
  if (StrCompare(action, "long-line") == 0) {
    static char text[6000];
    uint32_t length = ParseNumber(argument);
    if (length >= sizeof(text)) length = sizeof(text) - 1;
    for (uint32_t i = 0; i < length; i++) text[i] = (char)('a' + i % 26);
    text[length] = 0;
    LogMessage(kLogInfo, "%s", text);
    return 0;
  }
  if (StrCompare(action, "trace") == 0) {
    LogMessage(kLogTrace, "probe: a trace line");
    LogMessage(kLogInfo, "probe: an information line");
    LogMessage(kLogWarning, "probe: a warning line");
    return 0;
  }
  return 12;
}

// Takes slots until the next one the process entry asks for lies above 63.
extern "C" void ProbeEntry() {
  if (StrFind(GetCommandLineA(), "burn-tls") != nullptr) {
    while (true) {
      DWORD slot = TlsAlloc();
      if (slot == TLS_OUT_OF_INDEXES || slot >= 63) break;
    }
  }
  ProcessEntry();
}
