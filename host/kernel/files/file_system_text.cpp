/*
 * Case-blind matching of names and paths by plain scans that keep no state.
 */
#include "file_system_text.h"

#include "runtime/string_routines.h"

bool EndsWithNoCase(const char* text, const char* suffix) {
  uint32_t length = StrLength(text);
  uint32_t suffixLength = StrLength(suffix);
  // The length test comes first: with a longer suffix the pointer would lie before the text.
  return suffixLength <= length && StrCompareNoCase(text + length - suffixLength, suffix) == 0;
}

const char* FindNoCase(const char* text, const char* needle) {
  uint32_t length = StrLength(needle);
  for (const char* at = text;; at++) {
    if (StrCompareNoCaseN(at, needle, length) == 0) return at;
    if (*at == 0) return nullptr;
  }
}

bool WildcardMatch(const char* pattern, const char* name) {
  // One step back to the last '*' is enough: it then takes one more character of the name.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != 0) {
    if (*pattern == '*') {
      star = ++pattern;
      resume = name;
    } else if (*pattern != 0 && (*pattern == '?' || CharToLower(*pattern) == CharToLower(*name))) {
      pattern++;
      name++;
    } else if (star != nullptr) {
      // "*ab" against "aab": 'b' fails on the second 'a', so the star takes the first 'a' and "ab"
      // is tried again from the second.
      pattern = star;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') pattern++;
  return *pattern == 0;
}

bool IsSaveMetaFileName(const char* name) {
  static const char* const kNames[] = {"TitleMeta.xbx", "TitleImage.xbx", "SaveImage.xbx"};
  for (const char* known : kNames) {
    if (StrCompareNoCase(name, known) == 0) return true;
  }
  return false;
}

ReadClass ReadClassOfPath(const char* ntPath) {
  const char* sound = FindNoCase(ntPath, "\\SOUND\\");
  if (sound == nullptr) return kReadClassPlain;
  if (FindNoCase(sound, "\\DIALOG\\") != nullptr || FindNoCase(sound, "\\FESTREAM\\") != nullptr) {
    return kReadClassStream;
  }
  if (FindNoCase(ntPath, "\\music\\") != nullptr) return kReadClassMusic;
  return kReadClassSound;
}
