// What the setup script prints, as the progress page shows it: its output cut into lines, the "@@"
// progress lines read into the task record and the other lines into the log view. The record's
// calls expect the setup lock to be held.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pages/setup_state.h"

constexpr size_t kScriptLineBytes = 2047;

// Output arrives in chunks that may cut a line anywhere: carriage returns are dropped, a line feed
// ends a line, and a line keeps its first kScriptLineBytes bytes.
struct ScriptLineReader {
  char line[kScriptLineBytes + 1];
  size_t length;
};
typedef void (*ScriptLineSink)(void* context, const char* line);

void FeedScriptOutput(ScriptLineReader* reader, const char* data, size_t size, ScriptLineSink sink, void* context);
// At the end of the output: a last line without its line feed.
void EndScriptOutput(ScriptLineReader* reader, ScriptLineSink sink, void* context);

// One line: a progress line changes the task record (or the error text), another goes to the log view.
void ParseScriptLine(SetupState* state, const char* line);
// Less its leading blanks; the last kLogViewLines lines are kept, the oldest dropped first; an empty
// line is not added.
void AppendLogLine(SetupState* state, const char* line);
