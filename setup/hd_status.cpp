#include "hd_status.h"

#include "setup_strings.h"

namespace {

bool StartsWith(const char* line, size_t length, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != 0; i++) {
    if (i >= length || line[i] != prefix[i]) return false;
  }
  return true;
}

bool IsSetupLine(const char* line, size_t length) {
  return StartsWith(line, length, "state=") || StartsWith(line, length, "note=") || StartsWith(line, length, "pid=");
}

struct TextOut {
  char* text;
  size_t length;
};

void Put(TextOut* out, char c) { out->text[out->length++] = c; }

}  // namespace

size_t ComposeHdStatus(const char* old, size_t oldLength, bool oldCut, const char* state, const char* note,
                       uint32_t processId, char* text) {
  // The setup's lines first, to know what room the job's lines have.
  char pid[16] = "";
  TextAppendUnsigned(pid, sizeof(pid), processId);
  size_t stateLength = TextLength(state), noteLength = TextLength(note), pidLength = TextLength(pid);
  size_t fixed = 6 + 1 + 5 + 1 + 4 + pidLength + 1;  // "state=" "\n" "note=" "\n" "pid=" pid "\n"
  if (stateLength > kHdStatusReadBytes - fixed) stateLength = kHdStatusReadBytes - fixed;
  if (noteLength > kHdStatusReadBytes - fixed - stateLength) noteLength = kHdStatusReadBytes - fixed - stateLength;
  // A note cut in the middle of a character loses the whole character.
  while (noteLength > 0 && noteLength < TextLength(note) && ((uint8_t)note[noteLength] & 0xC0) == 0x80) noteLength--;
  size_t room = kHdStatusReadBytes - fixed - stateLength - noteLength;

  TextOut out = {text, 0};
  size_t end = 0;
  while (end < oldLength && old[end] != 0) end++;
  if (end < oldLength) oldCut = false;  // the readers stop at the NUL: what follows is not theirs
  for (size_t start = 0; start < end;) {
    size_t stop = start;
    while (stop < end && old[stop] != '\n') stop++;
    bool ended = stop < end;
    const char* line = old + start;
    size_t length = stop - start;
    start = stop + 1;
    if (!ended && oldCut) break;  // a piece of a longer line
    if (IsSetupLine(line, length)) continue;
    if (out.length + length + 1 > room) continue;  // a later, shorter line may still fit
    for (size_t i = 0; i < length; i++) Put(&out, line[i]);
    Put(&out, '\n');
  }

  for (const char* c = "state="; *c != 0; c++) Put(&out, *c);
  for (size_t i = 0; i < stateLength; i++) Put(&out, state[i] == '\n' ? ' ' : state[i]);
  for (const char* c = "\nnote="; *c != 0; c++) Put(&out, *c);
  for (size_t i = 0; i < noteLength; i++) Put(&out, note[i] == '\n' ? ' ' : note[i]);
  for (const char* c = "\npid="; *c != 0; c++) Put(&out, *c);
  for (size_t i = 0; i < pidLength; i++) Put(&out, pid[i]);
  Put(&out, '\n');
  text[out.length] = 0;
  return out.length;
}
