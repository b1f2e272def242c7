// What was read of Kerbwick.ini, judged before any of it is taken as text: only plain text (with
// or without a UTF-8 byte-order mark) is parsed whole and ever rewritten.
#include "settings_text.h"

SettingsFileView ViewSettingsFile(const char* bytes, uint32_t count) {
  const uint8_t* b = (const uint8_t*)bytes;
  if (count >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    return {kSettingsFileUtf16, 0, 0};
  }
  uint32_t start = count >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
  uint32_t read = count > kSettingsFileMaxBytes ? kSettingsFileMaxBytes : count;
  for (uint32_t i = start; i < read; i++) {
    if (b[i] == 0) return {kSettingsFileNul, start, i};
  }
  return {count > kSettingsFileMaxBytes ? kSettingsFileTooLong : kSettingsFileText, start, read};
}
