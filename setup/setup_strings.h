// The setup's own string routines: it carries no runtime library. Paths are UTF-16 in fixed buffers,
// page texts UTF-8; every copy and append is bounded by the buffer's capacity (in characters, the
// terminating NUL included) and cuts at its end.
#pragma once

#include <stddef.h>
#include <stdint.h>

// UTF-16 on every build: the system's wchar_t on Windows, char16_t where wchar_t is wider.
#if defined(_WIN32)
typedef wchar_t WideChar;
#define WIDE(text) L##text
#else
typedef char16_t WideChar;
#define WIDE(text) u##text
#endif

size_t WideLength(const WideChar* text);
bool WideEquals(const WideChar* a, const WideChar* b);
// Both return false when the text was cut.
bool WideCopy(WideChar* destination, size_t capacity, const WideChar* source);
bool WideAppend(WideChar* destination, size_t capacity, const WideChar* source);
// Converts to UTF-8 and cuts before a character that does not fit whole; unpaired surrogates become U+FFFD.
void WideToUtf8(char* destination, size_t capacity, const WideChar* source);
// The reverse, for texts of the pages and the options.
void Utf8ToWide(WideChar* destination, size_t capacity, const char* source);

size_t TextLength(const char* text);
bool TextAppend(char* destination, size_t capacity, const char* source);
bool TextAppendUnsigned(char* destination, size_t capacity, uint64_t value);
bool TextContains(const char* text, const char* part);
