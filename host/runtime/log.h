// The program-wide log (Kerbwick.log beside the executable, and standard output), the fatal stop
// and the orderly exit.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include <atomic>

enum LogLevel : uint32_t { kLogError = 0, kLogWarning = 1, kLogInfo = 2, kLogTrace = 3 };

// A line of level L is written when L is at most the verbosity: 2 at start, 3 with --trace,
// -1 once the exit path waits on the console.
extern std::atomic<int32_t> gVerbosity;
inline int32_t Verbosity() { return gVerbosity.load(std::memory_order_relaxed); }

// Set when "--console" opened a console for the process: no message boxes then.
extern std::atomic<uint32_t> gConsoleOpened;

void OpenLog(const char* path);
void LogMessage(uint32_t level, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
void LogMessageV(uint32_t level, const char* format, va_list args);
void LogWriteRaw(const char* text, uint32_t length);
void ConsoleWrite(const char* text, uint32_t length);
// For the crash report: when the log's lock stays held for a while (the crash may have stopped its
// holder halfway through a line), every later line is written without it.
void LogPrepareForCrash();
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void ShowErrorBox(const char* text);
[[noreturn]] void ExitHost(uint32_t code);
