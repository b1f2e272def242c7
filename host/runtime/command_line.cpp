#include "command_line.h"

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

uint32_t SplitCommandLine(char* line, char** words, uint32_t maxWords) {
  uint32_t count = 0;
  char* cursor = line;
  while (count < maxWords) {
    while (IsBlank(*cursor)) cursor++;
    if (*cursor == 0) break;
    if (*cursor == '"') {
      cursor++;
      words[count++] = cursor;
      while (*cursor != 0 && *cursor != '"') cursor++;
      // The closing quote ends the word; letters right after it begin the next one.
      if (*cursor == '"') *cursor++ = 0;
      continue;
    }
    words[count++] = cursor;
    while (*cursor != 0 && !IsBlank(*cursor)) cursor++;
    if (*cursor != 0) *cursor++ = 0;
  }
  return count;
}
