// One key of Kerbwick.ini read or replaced in its text. Unlike the start-up parse, keys compare
// exactly as written and the value is taken raw, note included.
#include "settings_text.h"
#include "string_routines.h"

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// When line is key's, the first character after the key; else null.
static const char* AfterKey(const char* line, const char* key) {
  while (IsBlank(*line)) line++;
  uint32_t length = StrLength(key);
  if (length == 0 || StrCompareN(line, key, length) != 0) return nullptr;
  char after = line[length];
  return IsBlank(after) || after == '=' ? line + length : nullptr;
}

static const char* NextLine(const char* line) {
  const char* lf = StrFindChar(line, '\n');
  return lf != nullptr ? lf + 1 : line + StrLength(line);
}

uint32_t FindSettingValue(const char* text, const char* key, char* buffer, uint32_t size) {
  if (size == 0) return 0;
  buffer[0] = 0;
  for (const char* line = text; *line != 0; line = NextLine(line)) {
    const char* value = AfterKey(line, key);
    if (value == nullptr) continue;
    while (IsBlank(*value) || *value == '=') value++;
    uint32_t length = 0;
    while (length < size - 1 && value[length] != 0 && value[length] != '\n' && value[length] != '\r') {
      buffer[length] = value[length];
      length++;
    }
    while (length > 0 && IsBlank(buffer[length - 1])) length--;
    buffer[length] = 0;
    return 1;
  }
  return 0;
}

// Appends count bytes when they fit whole; a line that does not fit is left out.
static void AppendLine(char* out, uint32_t outSize, uint32_t* length, const char* bytes, uint32_t count) {
  if (*length + count > outSize - 1) return;
  MemCopy(out + *length, bytes, count);
  *length += count;
}

uint32_t ReplaceSettingLine(const char* text, const char* key, const char* value, char* out, uint32_t outSize) {
  char keyLine[1200];
  uint32_t keyLineLength = StrFormat(keyLine, sizeof(keyLine), "%s = %s\r\n", key, value);
  if (keyLineLength > sizeof(keyLine) - 1) keyLineLength = 0;  // too long to be a line of this file
  uint32_t length = 0;
  bool replaced = false;
  for (const char* line = text; *line != 0;) {
    const char* next = NextLine(line);
    if (!replaced && AfterKey(line, key) != nullptr) {
      AppendLine(out, outSize, &length, keyLine, keyLineLength);
      replaced = true;
    } else {
      AppendLine(out, outSize, &length, line, (uint32_t)(next - line));
    }
    line = next;
  }
  if (!replaced) {
    // The new line goes after the last one, which may lack its line end.
    if (length > 0 && out[length - 1] != '\n') AppendLine(out, outSize, &length, "\r\n", 2);
    AppendLine(out, outSize, &length, keyLine, keyLineLength);
  }
  out[length] = 0;
  return length;
}
