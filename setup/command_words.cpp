/*
 * Reading and quoting share one bounded writer: characters pass through Put, which drops what no
 * longer fits while the scan goes on, and the terminator is written once at the end. The reader
 * keeps no state but the caller's cursor, so a line is read by calling until the result is false.
 * Quoting is the inverse of the reader's quoted branch.
 */
#include "command_words.h"

namespace {

struct WordOut {
  WideChar* destination;
  size_t capacity;
  size_t stored;
};

void Put(WordOut* out, WideChar c) {
  // The last place stays free for the terminator; with a capacity of 0 the test fails at once and
  // nothing is stored.
  if (out->stored + 1 < out->capacity) out->destination[out->stored++] = c;
}

void PutRepeated(WordOut* out, WideChar c, size_t count) {
  for (size_t i = 0; i < count; i++) Put(out, c);
}

}  // namespace

bool NextCommandWord(const WideChar** cursor, WideChar* destination, size_t capacity) {
  const WideChar* at = *cursor;
  while (*at == ' ' || *at == '\t') at++;
  WordOut out = {destination, capacity, 0};
  bool found = *at != 0;
  if (*at == '"') {
    at++;
    while (*at != 0) {
      if (*at == '\\') {
        size_t run = 0;
        while (at[run] == '\\') run++;
        at += run;
        if (*at != '"') {
          PutRepeated(&out, '\\', run);
          continue;
        }
        // Three backslashes before a quote store one backslash and then the quote; two store one
        // backslash and end the word.
        PutRepeated(&out, '\\', run / 2);
        if (run % 2 == 0) break;  // the closing quote, consumed below
        Put(&out, '"');
        at++;
        continue;
      }
      if (*at == '"') break;
      Put(&out, *at++);
    }
    if (*at == '"') at++;
  } else {
    // A buffer with no room still moves on, or the caller would read the same word for ever.
    bool noRoom = capacity < 2;
    while (*at != 0 && *at != ' ' && *at != '\t') {
      if (!noRoom && out.stored + 1 >= capacity) break;
      Put(&out, *at++);
    }
  }
  if (capacity != 0) destination[out.stored] = 0;
  *cursor = at;
  return found;
}

void AppendQuotedArg(WideChar* text, size_t capacity, const WideChar* argument) {
  if (capacity == 0) return;
  WordOut out = {text, capacity, WideLength(text)};
  Put(&out, ' ');
  Put(&out, '"');
  for (const WideChar* at = argument; *at != 0;) {
    size_t run = 0;
    while (at[run] == '\\') run++;
    at += run;
    if (*at == 0) {
      PutRepeated(&out, '\\', run * 2);  // before the closing quote
    } else if (*at == '"') {
      PutRepeated(&out, '\\', run * 2 + 1);
      Put(&out, '"');
      at++;
    } else {
      PutRepeated(&out, '\\', run);
      Put(&out, *at++);
    }
  }
  Put(&out, '"');
  text[out.stored] = 0;
}
