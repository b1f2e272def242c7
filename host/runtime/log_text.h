// The text rules of the log, kept apart from the file and the lock so they build and test natively.
#pragma once

#include <stdarg.h>
#include <stdint.h>

enum : uint32_t { kLogLineBufferSize = 2048, kLogLineMaxLength = 2047 };

// Formats "[%6u.%03u] TAG message\n" for a time since the log opened (100-ns units) into a
// kLogLineBufferSize buffer; a longer message is cut so the line, '\n' included, is at most 2047 bytes.
uint32_t FormatLogLine(char* line, uint64_t elapsed, uint32_t level, const char* format, va_list args);

const char* LogLevelTag(uint32_t level);

enum PreviousLogVerdict : uint32_t { kPreviousLogEmpty, kPreviousLogEndedNormally, kPreviousLogCrashed };
// Looks at the end of the previous run's log (at most its last 8192 bytes) for the words a normal
// end leaves there. NUL bytes in the tail are turned into blanks in place.
PreviousLogVerdict ClassifyPreviousLog(char* tail, uint32_t length);

// Kerbwick.log -> Kerbwick-previous.log or Kerbwick-crash.log: everything from the last '.' is replaced.
void PreviousLogPath(char* out, uint32_t size, const char* path, PreviousLogVerdict verdict);
