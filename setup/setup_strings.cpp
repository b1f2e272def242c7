/*
 * Bounded string routines for UTF-16 and UTF-8 text in caller-owned buffers, plus the conversions
 * between the two. Copying is an append to an emptied buffer, and the appends find the end of the
 * existing text first, so a destination must be NUL-terminated before anything is appended.
 */
#include "setup_strings.h"

size_t WideLength(const WideChar* text) {
  size_t length = 0;
  while (text[length] != 0) length++;
  return length;
}

bool WideEquals(const WideChar* a, const WideChar* b) {
  while (*a != 0 && *a == *b) a++, b++;
  // The loop stops at the first difference or at the end of a, so equal characters here mean that
  // both texts ended together.
  return *a == *b;
}

bool WideCopy(WideChar* destination, size_t capacity, const WideChar* source) {
  if (capacity == 0) return source[0] == 0;
  destination[0] = 0;
  return WideAppend(destination, capacity, source);
}

bool WideAppend(WideChar* destination, size_t capacity, const WideChar* source) {
  if (capacity == 0) return source[0] == 0;
  // The loop below keeps one place free for the NUL: a capacity of 4 takes three characters.
  size_t at = WideLength(destination);
  while (*source != 0 && at + 1 < capacity) destination[at++] = *source++;
  destination[at] = 0;
  return *source == 0;
}

// One code point at the cursor, which moves past it.
static uint32_t NextCodePoint(const WideChar** cursor) {
  const WideChar* at = *cursor;
  uint32_t unit = (uint16_t)*at++;
  uint32_t point = unit;
  if (unit >= 0xD800 && unit < 0xDC00) {
    uint32_t low = (uint16_t)*at;
    if (low >= 0xDC00 && low < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      at++;
    } else {
      // The unit after a lone high surrogate is not consumed: it may be a character of its own, or
      // the NUL that ends the caller's loop.
      point = 0xFFFD;
    }
  } else if (unit >= 0xDC00 && unit < 0xE000) {
    point = 0xFFFD;
  }
  *cursor = at;
  return point;
}

void WideToUtf8(char* destination, size_t capacity, const WideChar* source) {
  if (capacity == 0) return;
  size_t at = 0;
  while (*source != 0) {
    uint32_t point = NextCodePoint(&source);
    char bytes[4];
    size_t count;
    if (point < 0x80) {
      bytes[0] = (char)point;
      count = 1;
    } else if (point < 0x800) {
      // U+00E9 becomes C3 A9: the top bits 3 go into the lead byte, the low six bits 0x29 into the
      // next.
      bytes[0] = (char)(0xC0 | (point >> 6));
      bytes[1] = (char)(0x80 | (point & 0x3F));
      count = 2;
    } else if (point < 0x10000) {
      bytes[0] = (char)(0xE0 | (point >> 12));
      bytes[1] = (char)(0x80 | ((point >> 6) & 0x3F));
      bytes[2] = (char)(0x80 | (point & 0x3F));
      count = 3;
    } else {
      bytes[0] = (char)(0xF0 | (point >> 18));
      bytes[1] = (char)(0x80 | ((point >> 12) & 0x3F));
      bytes[2] = (char)(0x80 | ((point >> 6) & 0x3F));
      bytes[3] = (char)(0x80 | (point & 0x3F));
      count = 4;
    }
    // The 1 is the terminating NUL. Stopping here, before any byte is written, keeps a sequence
    // from being split.
    if (at + count + 1 > capacity) break;
    for (size_t i = 0; i < count; i++) destination[at++] = bytes[i];
  }
  destination[at] = 0;
}

void Utf8ToWide(WideChar* destination, size_t capacity, const char* source) {
  if (capacity == 0) return;
  size_t at = 0;
  const unsigned char* in = (const unsigned char*)source;
  while (*in != 0) {
    uint32_t point = *in++;
    int more = 0;
    if (point >= 0xF0 && point < 0xF8) {
      point &= 0x07;
      more = 3;
    } else if (point >= 0xE0) {
      point &= 0x0F;
      more = 2;
    } else if (point >= 0xC0) {
      point &= 0x1F;
      more = 1;
    } else if (point >= 0x80) {
      point = 0xFFFD;
    }
    for (; more > 0; more--) {
      // The offending byte stays unread and starts the next character. A NUL fails this test too,
      // so a sequence cut short cannot carry the reading past the end of the text.
      if ((*in & 0xC0) != 0x80) {
        point = 0xFFFD;
        break;
      }
      point = (point << 6) | (*in++ & 0x3F);
    }
    if (point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) point = 0xFFFD;
    if (point >= 0x10000) {
      // Both surrogates and the NUL must fit, so a pair is never cut in half.
      if (at + 3 > capacity) break;
      destination[at++] = (WideChar)(0xD800 + ((point - 0x10000) >> 10));
      destination[at++] = (WideChar)(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      if (at + 2 > capacity) break;
      destination[at++] = (WideChar)point;
    }
  }
  destination[at] = 0;
}

size_t TextLength(const char* text) {
  size_t length = 0;
  while (text[length] != 0) length++;
  return length;
}

bool TextAppend(char* destination, size_t capacity, const char* source) {
  if (capacity == 0) return source[0] == 0;
  size_t at = TextLength(destination);
  while (*source != 0 && at + 1 < capacity) destination[at++] = *source++;
  destination[at] = 0;
  return *source == 0;
}

bool TextAppendUnsigned(char* destination, size_t capacity, uint64_t value) {
  // The largest 64-bit value has 20 digits, so 24 places also hold the NUL.
  char digits[24];
  size_t count = 0;
  // The digits come out lowest first and are reversed below; testing at the end lets 0 produce
  // "0".
  do {
    digits[count++] = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char text[24];
  for (size_t i = 0; i < count; i++) text[i] = digits[count - 1 - i];
  text[count] = 0;
  return TextAppend(destination, capacity, text);
}

bool TextContains(const char* text, const char* part) {
  for (; *text != 0; text++) {
    size_t i = 0;
    while (part[i] != 0 && text[i] == part[i]) i++;
    if (part[i] == 0) return true;
  }
  // Reached with text left only when nothing matched; an empty part is found even in an empty
  // text.
  return part[0] == 0;
}
