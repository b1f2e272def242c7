/*
 * Cuts the script's output into lines and turns each line into setup state. FeedScriptOutput keeps
 * an unfinished line in the reader between chunks, so the same reader must be passed each time,
 * with length 0 at the start; EndScriptOutput hands over what is left. ParseScriptLine sends plain
 * lines to the log and "@@" lines to the task record.
 */
#include "script/script_lines.h"

namespace {

const char* SkipBlanks(const char* text) {
  while (*text == ' ') text++;
  return text;
}

// Decimal digits after leading blanks, up to the first non-digit (none reads 0); held below 2^31.
int32_t ReadNumber(const char** cursor) {
  const char* at = SkipBlanks(*cursor);
  int64_t value = 0;
  for (; *at >= '0' && *at <= '9'; at++) {
    // Once past the limit, further digits are read over but not added, so value cannot overflow:
    // 99999999999 stops growing at ten digits and returns 2147483647.
    if (value < INT32_MAX) value = value * 10 + (*at - '0');
  }
  *cursor = at;
  return value > INT32_MAX ? INT32_MAX : (int32_t)value;
}

// Digits with at most one decimal point: ".5" is 0.5, nothing is 0.
float ReadFraction(const char* text) {
  const char* at = SkipBlanks(text);
  double value = 0, scale = 1;
  bool point = false;
  for (;; at++) {
    if (*at == '.' && !point) {
      point = true;
    } else if (*at >= '0' && *at <= '9') {
      if (point) {
        // Each decimal digit weighs a tenth of the one before: "0.25" adds 0.2, then 0.05. A
        // second point ends the number.
        scale /= 10;
        value += (*at - '0') * scale;
      } else if (value < 1e9) {
        value = value * 10 + (*at - '0');
      }
    } else {
      break;
    }
  }
  return (float)value;
}

// The line's first word is word: what follows it (after one blank), or nullptr.
const char* AfterWord(const char* line, const char* word) {
  size_t i = 0;
  for (; word[i] != 0; i++) {
    if (line[i] != word[i]) return nullptr;
  }
  // The word must end here or at a blank, so "@@pct50" does not count as "@@pct".
  if (line[i] == 0) return line + i;
  return line[i] == ' ' ? line + i + 1 : nullptr;
}

void SetText(char* destination, size_t capacity, const char* text) { CopyPageText(destination, capacity, text); }

}  // namespace

void FeedScriptOutput(ScriptLineReader* reader, const char* data, size_t size, ScriptLineSink sink, void* context) {
  for (size_t i = 0; i < size; i++) {
    char c = data[i];
    if (c == '\r') continue;
    if (c == '\n') {
      // length is at most kScriptLineBytes, which leaves the buffer's last byte for this
      // terminator.
      reader->line[reader->length] = 0;
      sink(context, reader->line);
      reader->length = 0;
      continue;
    }
    if (reader->length < kScriptLineBytes) reader->line[reader->length++] = c;
  }
}

void EndScriptOutput(ScriptLineReader* reader, ScriptLineSink sink, void* context) {
  if (reader->length == 0) return;
  reader->line[reader->length] = 0;
  sink(context, reader->line);
  reader->length = 0;
}

void ParseScriptLine(SetupState* state, const char* line) {
  if (line[0] != '@' || line[1] != '@') {
    AppendLogLine(state, line);
    return;
  }
  TaskRecord& task = state->task;
  const char* rest;
  if ((rest = AfterWord(line, "@@step")) != nullptr) {
    task.step = ReadNumber(&rest);
    SetText(task.stepTitle, sizeof(task.stepTitle), SkipBlanks(rest));
    // A new step drops the last one's share and note; ReadFraction never returns a negative, so -1
    // stands apart from any reported share.
    task.fraction = -1;
    task.note[0] = 0;
  } else if ((rest = AfterWord(line, "@@plan")) != nullptr) {
    task.plan = ReadNumber(&rest);
  } else if ((rest = AfterWord(line, "@@pct")) != nullptr) {
    task.fraction = ReadFraction(rest);
  } else if ((rest = AfterWord(line, "@@note")) != nullptr) {
    SetText(task.note, sizeof(task.note), rest);
  } else if ((rest = AfterWord(line, "@@kept")) != nullptr) {
    task.keptCount = ReadNumber(&rest);
  } else if ((rest = AfterWord(line, "@@end")) != nullptr) {
    const char* text;
    // Nothing may follow "ok", not even a blank; any other ending leaves endOk as it was.
    if (AfterWord(rest, "ok") != nullptr && rest[2] == 0) {
      task.endOk = true;
    } else if ((text = AfterWord(rest, "fail")) != nullptr) {
      SetText(state->errorText, sizeof(state->errorText), text);
    }
  }
}

void AppendLogLine(SetupState* state, const char* line) {
  line = SkipBlanks(line);
  if (*line == 0) return;
  if (state->logCount == kLogViewLines) {
    // Runs from the oldest line up, so each line is copied before it is overwritten.
    for (int32_t i = 1; i < kLogViewLines; i++) SetText(state->logLines[i - 1], kLogLineBytes, state->logLines[i]);
    state->logCount--;
  }
  SetText(state->logLines[state->logCount++], kLogLineBytes, line);
}
