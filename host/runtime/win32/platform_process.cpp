// The process frame: command line, console, timer resolution, DPI, standard output, error boxes,
// the unhandled-exception filter and the end of the process.
#include <windows.h>

#include <atomic>

#include "platform_wide.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

// Gives the host its process-wide services, mostly as direct calls into Windows. The command line
// is converted into one static buffer, so the returned pointer stays usable but each call rewrites
// the text behind it. Two atomics hold shared state: the window that owns error boxes, and the
// crash handler. When an exception goes unhandled, the installed filter copies the registers and
// stack bounds into a record and hands it to that handler.
const char* ProcessCommandLine() {
  static char line[8192];
  WideToUtf8(GetCommandLineW(), line, sizeof(line));
  return line;
}

int OpenProcessConsole() { return AllocConsole() != 0; }

void RequestTimerResolution() { timeBeginPeriod(1); }

void DeclareDpiAware() { SetProcessDPIAware(); }

void EndProcess(uint32_t code) { ExitProcess(code); }

void WriteStandardOutput(const char* text, uint32_t length) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  while (length > 0) {
    DWORD written = 0;
    // WriteFile may accept only part of the text, so the loop continues from where it stopped.
    // Giving up on zero bytes written keeps it from spinning forever.
    if (!WriteFile(output, text, length, &written, nullptr) || written == 0) return;
    text += written;
    length -= written;
  }
}

void WaitForStandardInputLine() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
  char byte = 0;
  DWORD read = 0;
  // Reading one byte at a time leaves whatever follows the newline unread. End of input or a read
  // error also ends the wait.
  while (ReadFile(input, &byte, 1, &read, nullptr) && read == 1 && byte != '\n') {}
}

static std::atomic<HWND> gErrorBoxOwner;

void SetErrorBoxOwner(void* window) { gErrorBoxOwner.store((HWND)window); }

void ShowSystemErrorBox(const char* text, const char* caption) {
  static const uint32_t kChars = 1600;
  wchar_t wideText[kChars];
  wchar_t wideCaption[128];
  Utf8ToWide(text, wideText, kChars);
  Utf8ToWide(caption, wideCaption, 128);
  MessageBoxW(gErrorBoxOwner.load(), wideText, wideCaption, MB_OK | MB_ICONERROR);
}

static std::atomic<CrashHandler> gCrashHandler;

static LONG WINAPI UnhandledExceptionToHandler(EXCEPTION_POINTERS* exception) {
  CrashHandler handler = gCrashHandler.load();
  if (handler == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  const CONTEXT* context = exception->ContextRecord;
  CrashRecord crash;
  MemFill(&crash, 0, sizeof(crash));
  crash.code = record->ExceptionCode;
  crash.address = (uint32_t)(uintptr_t)record->ExceptionAddress;
  crash.parameterCount = record->NumberParameters;
  // For an access violation the second parameter is the address that was touched; exceptions with
  // fewer than two parameters record 0.
  crash.accessAddress = record->NumberParameters >= 2 ? (uint32_t)record->ExceptionInformation[1] : 0;
  crash.eax = context->Eax;
  crash.ebx = context->Ebx;
  crash.ecx = context->Ecx;
  crash.edx = context->Edx;
  crash.esi = context->Esi;
  crash.edi = context->Edi;
  crash.ebp = context->Ebp;
  crash.esp = context->Esp;
  uint32_t stackBase = 0;
  uint32_t stackLimit = 0;
  asm volatile("movl %%fs:4, %0" : "=r"(stackBase));   // the thread block's StackBase
  asm volatile("movl %%fs:8, %0" : "=r"(stackLimit));  // and its StackLimit
  crash.stackTop = stackBase;
  crash.stackLimit = stackLimit;
  // The record lives on this stack frame, so the handler must not keep the pointer after it
  // returns.
  handler(&crash);
  return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashHandler(CrashHandler handler) {
  // Stored before the filter is registered, so the filter does not find an empty handler during
  // the first installation.
  gCrashHandler.store(handler);
  SetUnhandledExceptionFilter(UnhandledExceptionToHandler);
}

int ReadProcessByte(uint32_t address, uint8_t* out) {
  SIZE_T read = 0;
  // Asking the system to copy the byte makes an unreadable address return 0 instead of raising an
  // exception.
  return ReadProcessMemory(GetCurrentProcess(), (const void*)(uintptr_t)address, out, 1, &read) && read == 1;
}
