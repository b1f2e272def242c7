// One key of Kerbwick.ini read or replaced in its text. Reading compares the key exactly as
// written and takes the value raw, note included; writing replaces every line that either reading
// or the start-up parse takes for the key, so that the new value is the one both see.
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

// Appends count bytes when they fit whole; a line that does not fit is left out and counted.
struct Output {
  char* text;
  uint32_t size;
  uint32_t length;
  uint32_t leftOut;
};

static void AppendLine(Output* out, const char* bytes, uint32_t count) {
  if (out->length + count > out->size - 1) {
    out->leftOut += count;
    return;
  }
  MemCopy(out->text + out->length, bytes, count);
  out->length += count;
}

// A line of the key being written: the one SettingsReadKey finds, or one the parse reads for it.
static bool IsKeysLine(const char* line, const char* next, const char* key) {
  return AfterKey(line, key) != nullptr || LineHasParsedKey(line, next, key);
}

// What stands where line stood: the line itself, or, for a key that the start-up parse reads from
// several lines, the last of them at the first one's place and nothing (null) at the others'.
static const char* KeptLine(const char* text, const char* line, const char* next) {
  const char* key = nullptr;
  uint32_t length = ParsedLineKey(line, next, &key);
  char wanted[64];
  if (length == 0 || length > sizeof(wanted) - 1 || !SettingParsedAtStart(key, length)) return line;
  MemCopy(wanted, key, length);
  wanted[length] = 0;
  for (const char* other = text; other < line; other = NextLine(other)) {
    if (LineHasParsedKey(other, NextLine(other), wanted)) return nullptr;
  }
  const char* last = line;
  for (const char* other = next; *other != 0; other = NextLine(other)) {
    if (LineHasParsedKey(other, NextLine(other), wanted)) last = other;
  }
  return last;
}

uint32_t ReplaceSettingLine(const char* text, const char* key, const char* value, char* out, uint32_t outSize,
                            uint32_t* leftOut) {
  char keyLine[1200];
  uint32_t keyLineLength = StrFormat(keyLine, sizeof(keyLine), "%s = %s\r\n", key, value);
  if (keyLineLength > sizeof(keyLine) - 1) keyLineLength = 0;  // too long to be a line of this file
  Output output = {out, outSize, 0, 0};
  bool replaced = false;
  for (const char* line = text; *line != 0; line = NextLine(line)) {
    const char* next = NextLine(line);
    if (IsKeysLine(line, next, key)) {
      if (!replaced) AppendLine(&output, keyLine, keyLineLength);
      replaced = true;
      continue;
    }
    const char* kept = KeptLine(text, line, next);
    if (kept == nullptr) continue;
    const char* keptEnd = NextLine(kept);
    AppendLine(&output, kept, (uint32_t)(keptEnd - kept));
    // The file's last line, moved up, needs the line end it lacked.
    if (kept != line && keptEnd[-1] != '\n') AppendLine(&output, "\r\n", 2);
  }
  if (!replaced) {
    // The new line goes after the last one, which may lack its line end.
    if (output.length > 0 && out[output.length - 1] != '\n') AppendLine(&output, "\r\n", 2);
    AppendLine(&output, keyLine, keyLineLength);
  }
  out[output.length] = 0;
  if (leftOut != nullptr) *leftOut = output.leftOut;
  return output.length;
}
