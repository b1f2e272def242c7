// Reading the setup's command line word by word, and quoting the paths of the command lines it builds
// so that they read back unchanged: here, in CommandLineToArgvW and in a program's runtime.
#pragma once

#include <stddef.h>

#include "setup_strings.h"

// Skips blanks and tabs and reads one word into destination (at most capacity - 1 characters).
// A word that begins with a double quote runs to the next double quote that no backslash escapes
// (2n backslashes before a quote give n, 2n + 1 give n and the quote itself; other backslashes stay),
// the closing quote consumed, or to the end when it has none; the rest of an over-long quoted word is
// dropped. Any other word runs to the next blank, tab or end, taken as it stands; the rest of an
// over-long one stays for the next call. False at the end of the line.
bool NextCommandWord(const WideChar** cursor, WideChar* destination, size_t capacity);

// Appends a blank and the argument in double quotes, each quote in it and the backslashes before
// a quote or the closing quote escaped. Cut at the buffer's end like every append.
void AppendQuotedArg(WideChar* text, size_t capacity, const WideChar* argument);
