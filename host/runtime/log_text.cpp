/*
 * Formats log lines and judges how the previous run ended, working only on buffers the caller
 * owns. ClassifyPreviousLog gives the verdict from which PreviousLogPath picks the name the old
 * log is kept under.
 */
#include "log_text.h"

#include "string_routines.h"

static const char kLevelTags[4][5] = {"ERR ", "WARN", "INFO", "TRC "};

// The mask keeps the index inside the table, so level 5 reads as 1, "WARN".
const char* LogLevelTag(uint32_t level) { return kLevelTags[level & 3]; }

uint32_t FormatLogLine(char* line, uint64_t elapsed, uint32_t level, const char* format, va_list args) {
  // 123456789 units give 12 seconds and 345 milliseconds.
  uint32_t seconds = (uint32_t)(elapsed / 10000000u);
  uint32_t milliseconds = (uint32_t)((elapsed / 10000u) % 1000u);
  uint32_t length = StrFormat(line, kLogLineBufferSize, "[%6u.%03u] %s ", seconds, milliseconds, LogLevelTag(level));
  // Keeps the remaining size passed below at 1 or more, so the subtraction cannot wrap.
  if (length > kLogLineBufferSize - 1) length = kLogLineBufferSize - 1;
  length += StrFormatV(line + length, kLogLineBufferSize - length, format, args);
  // Whatever the message's length, the line ends in '\n' within 2047 bytes.
  if (length > kLogLineMaxLength - 1) length = kLogLineMaxLength - 1;
  line[length++] = '\n';
  line[length] = 0;
  return length;
}

PreviousLogVerdict ClassifyPreviousLog(char* tail, uint32_t length) {
  if (length == 0) return kPreviousLogEmpty;
  for (uint32_t i = 0; i < length; i++) {
    if (tail[i] == 0) tail[i] = ' ';
  }
  static const char* const kNormalEndWords[] = {"closed normally", "quit: to Windows", "test run finished"};
  for (const char* word : kNormalEndWords) {
    uint32_t wordLength = StrLength(word);
    // The bound skips words longer than the tail. A match anywhere in the tail counts, not just on
    // its last line.
    for (uint32_t i = 0; i + wordLength <= length; i++) {
      if (MemCompare(tail + i, word, wordLength) == 0) return kPreviousLogEndedNormally;
    }
  }
  return kPreviousLogCrashed;
}

void PreviousLogPath(char* out, uint32_t size, const char* path, PreviousLogVerdict verdict) {
  StrCopyBounded(out, path, size);
  char* dot = (char*)StrFindLastChar(out, '.');
  if (dot != nullptr) *dot = 0;
  StrAppendBounded(out, verdict == kPreviousLogEndedNormally ? "-previous.log" : "-crash.log", size);
}
