/*
 * Turns paths, text, times and limits into the forms the platform layer needs, working only on the
 * arguments and keeping no state between calls. The copying routines write into a buffer the
 * caller owns and measure against its size.
 */
#include "platform_rules.h"

void HostPathToWindows(char* out, uint32_t size, const char* path, uint32_t maxBytes) {
  if (size == 0) return;
  uint32_t limit = maxBytes < size - 1 ? maxBytes : size - 1;
  uint32_t i = 0;
  for (; i < limit && path[i] != 0; i++) out[i] = path[i] == '/' ? '\\' : path[i];
  out[i] = 0;
}

void CopyUtf8Cut(char* out, uint32_t size, const char* text) {
  if (size == 0) return;
  uint32_t length = 0;
  while (length < size - 1 && text[length] != 0) length++;
  // A cut before a continuation byte (10xxxxxx) would split the character it belongs to.
  if (text[length] != 0) {
    while (length > 0 && ((uint8_t)text[length] & 0xC0) == 0x80) length--;
  }
  for (uint32_t i = 0; i < length; i++) out[i] = text[i];
  out[length] = 0;
}

uint32_t ProgramFolderOf(const char* programPath, char* folder, uint32_t size) {
  uint32_t length = 0;
  // Both separators count, and the last one wins: "C:\Games\a.exe" gives length 8 and "C:/Games".
  // A path without a separator gives 0 and an empty folder.
  for (uint32_t i = 0; programPath[i] != 0; i++) {
    if (programPath[i] == '/' || programPath[i] == '\\') length = i;
  }
  if (length < size) {
    for (uint32_t i = 0; i < length; i++) folder[i] = programPath[i] == '\\' ? '/' : programPath[i];
    folder[length] = 0;
  }
  return length;
}

const char* FileResultText(FileResult result) {
  switch (result) {
    case kFileOk: return "done";
    case kFileNotFound: return "file not found";
    case kFilePathNotFound: return "folder not found";
    case kFileAlreadyExists: return "it already exists";
    case kFileAccessDenied: return "access denied";
    case kFileOtherFailure: break;
  }
  return "the system refused";
}

uint64_t CounterTo100ns(uint64_t count, uint64_t frequency) {
  if (frequency == 10000000u) return count;
  // Whole seconds and the rest are scaled apart, so the full count is never multiplied. 7 ticks at
  // 3 per second give 20000000 + 10000000 / 3 = 23333333.
  return (count / frequency) * 10000000u + ((count % frequency) * 10000000u) / frequency;
}

uint32_t DurationToMilliseconds(uint64_t duration) {
  uint64_t milliseconds = duration / 10000u + (duration % 10000u != 0);
  // The cap stays one below 0xFFFFFFFF, which Windows waits take as INFINITE.
  return milliseconds > 0xFFFFFFFEu ? 0xFFFFFFFEu : (uint32_t)milliseconds;
}

uint32_t EncodeTlsLoad(uint8_t* destination, uint32_t slotIndex) {
  uint32_t displacement = 0xE10u + 4u * slotIndex;
  destination[0] = 0x64;  // fs:
  destination[1] = 0xA1;  // mov eax, moffs32
  // Lowest byte first, as x86 expects: slot 5 gives 0xE24, stored as 24 0E 00 00.
  for (int i = 0; i < 4; i++) destination[2 + i] = (uint8_t)(displacement >> (8 * i));
  return 6;
}

int IsLowMemory(const LowMemoryRule& rule, uint32_t freeMegabytes, uint32_t memoryLoadPercent) {
  return freeMegabytes < rule.freeMegabytes || memoryLoadPercent > rule.mostLoadPercent;
}
