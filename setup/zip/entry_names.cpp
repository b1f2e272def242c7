/*
 * Decides by text alone whether an archive's entry name may be used, and turns an accepted name
 * into a UTF-16 path under a folder. The two public functions do not call each other: the path
 * builder checks length and encoding but not "..", ':' or device names, so a caller needs both.
 */
#include "zip/entry_names.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// The second text must be in capitals already. Both must end together: "CO" fails against "CON" at
// the last line, "CONX" inside the loop.
bool SameLetters(const char* text, uint32_t length, const char* upper) {
  for (uint32_t i = 0; i < length; i++) {
    if (upper[i] == 0 || Upper(text[i]) != upper[i]) return false;
  }
  return upper[length] == 0;
}

// Windows opens these in every folder, whatever follows the first dot, and with spaces before it.
bool OpensDevice(const char* part, uint32_t length) {
  // The stem is what stands before the first dot, less trailing spaces: "nul .txt" gives 4, then
  // 3, and matches NUL.
  uint32_t stem = 0;
  while (stem < length && part[stem] != '.') stem++;
  while (stem > 0 && part[stem - 1] == ' ') stem--;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (SameLetters(part, stem, device)) return true;
  }
  // The length test comes first, so that the three letters and part[3] lie within the part.
  if (stem < 4 || !(SameLetters(part, 3, "COM") || SameLetters(part, 3, "LPT"))) return false;
  if (stem == 4) return part[3] >= '1' && part[3] <= '9';
  // The superscript digits one, two and three count too (UTF-8 C2 B9, C2 B2, C2 B3).
  return stem == 5 && (uint8_t)part[3] == 0xC2 &&
         ((uint8_t)part[4] == 0xB9 || (uint8_t)part[4] == 0xB2 || (uint8_t)part[4] == 0xB3);
}

// One code point of UTF-8 at text, or -1 for a broken, overlong or surrogate sequence.
int32_t DecodeUtf8(const uint8_t* text, uint32_t* used) {
  uint8_t lead = text[0];
  uint32_t count;
  int32_t point;
  if (lead < 0x80) {
    *used = 1;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1, point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2, point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 3, point = lead & 0x07;
  } else {
    return -1;
  }
  for (uint32_t i = 1; i <= count; i++) {
    if ((text[i] & 0xC0) != 0x80) return -1;  // also stops at the terminator
    point = point << 6 | (text[i] & 0x3F);
  }
  // Overlong forms are refused here: E0 80 AF would decode to 2F, a '/' that the byte-wise name
  // check had not seen.
  if ((count == 2 && point < 0x800) || (count == 3 && (point < 0x10000 || point > 0x10FFFF)) ||
      (point >= 0xD800 && point <= 0xDFFF)) {
    return -1;
  }
  *used = count + 1;
  return point;
}

}  // namespace

bool EntryNameWritable(const char* name) {
  if (name[0] == 0 || IsSeparator(name[0])) return false;
  uint32_t partStart = 0;
  for (uint32_t i = 0;; i++) {
    char c = name[i];
    if (c == ':') return false;
    // Two dots are refused anywhere, so "a..b" fails as well as "../a".
    if (c == '.' && name[i + 1] == '.') return false;
    if (c == 0 || IsSeparator(c)) {
      if (OpensDevice(name + partStart, i - partStart)) return false;
      if (c == 0) return true;
      partStart = i + 1;
    }
  }
}

bool EntryTargetPath(const char16_t* folder, const char* name, uint32_t storedLength, char16_t* target,
                     uint32_t capacity) {
  if (capacity == 0) return false;
  uint32_t limit = capacity - 1;
  uint32_t at = 0;
  for (; folder[at] != 0; at++) {
    if (at >= limit) break;
    target[at] = folder[at];
  }
  // A folder that fills the limit leaves no room for the separator. The next line may still write
  // one at index limit, which is inside the buffer.
  bool fits = folder[at] == 0 && at < limit;
  // A drive's root, "C:\", ends in its separator already.
  if (at == 0 || (target[at - 1] != u'\\' && target[at - 1] != u'/')) target[at++] = u'\\';
  uint32_t nameUnits = 0;
  uint32_t read = 0;
  while (fits && name[read] != 0) {
    uint32_t used = 0;
    int32_t point = DecodeUtf8((const uint8_t*)name + read, &used);
    uint32_t units = point >= 0x10000 ? 2 : 1;
    nameUnits += units;
    if (point < 0 || nameUnits > kEntryNameLongest || at + units > limit) {
      fits = false;
      break;
    }
    read += used;
    // Above U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, giving D83D and
    // DE00.
    if (units == 2) {
      target[at++] = (char16_t)(0xD800 + ((point - 0x10000) >> 10));
      target[at++] = (char16_t)(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      target[at++] = point == '/' ? u'\\' : (char16_t)point;
    }
  }
  // A name that was cut, or that holds a NUL, ends before its stored length and is refused here.
  fits = fits && read == storedLength;
  target[fits ? at : 0] = 0;
  return fits;
}
