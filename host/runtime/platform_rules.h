// Rules of the platform layer that need no system service, kept apart so they test natively.
#pragma once

#include <stdint.h>

#include "platform.h"

// Copies a host path for Windows: '/' becomes '\', and the copy is cut after maxBytes bytes.
void HostPathToWindows(char* out, uint32_t size, const char* path, uint32_t maxBytes);

// Copies UTF-8 text into size bytes (NUL included), cut where a whole character ends.
void CopyUtf8Cut(char* out, uint32_t size, const char* text);

// The folder of the program's path ('\\' or '/' separated) with '/' separators and no trailing one,
// into folder when it fits in size bytes; returns its length either way (the caller stops when it
// does not fit: a cut or empty folder would put the settings and the log elsewhere).
uint32_t ProgramFolderOf(const char* programPath, char* folder, uint32_t size);

// A few words for a log line on why a file operation failed ("access denied").
const char* FileResultText(FileResult result);

// Counter ticks to 100-ns units without losing precision or overflowing.
uint64_t CounterTo100ns(uint64_t count, uint64_t frequency);

// Rounds a 100-ns duration up to whole milliseconds.
uint32_t DurationToMilliseconds(uint64_t duration);

// The 6-byte "mov eax, fs:[0xE10 + 4 * slot]"; returns 6.
uint32_t EncodeTlsLoad(uint8_t* destination, uint32_t slotIndex);

// The memory note's low-memory flag: less physical memory free than the rule's megabytes, or more
// of it in use than its percent.
struct LowMemoryRule {
  uint32_t freeMegabytes;
  uint32_t mostLoadPercent;
};
constexpr LowMemoryRule kLowMemoryRule = {1200, 89};
int IsLowMemory(const LowMemoryRule& rule, uint32_t freeMegabytes, uint32_t memoryLoadPercent);
