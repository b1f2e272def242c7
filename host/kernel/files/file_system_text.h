// Text rules of the kernel's file system: suffixes, name patterns, the save metadata files and what
// a read from a file's path is for. ASCII case rules only.
#pragma once

#include <stdint.h>

// An empty suffix matches.
bool EndsWithNoCase(const char* text, const char* suffix);
// The first place of needle in text, ignoring case; an empty needle finds the start.
const char* FindNoCase(const char* text, const char* needle);
// '*' matches any run, '?' any one character, other characters themselves ignoring case.
bool WildcardMatch(const char* pattern, const char* name);
// TitleMeta.xbx, TitleImage.xbx and SaveImage.xbx, ignoring case.
bool IsSaveMetaFileName(const char* name);

// What the reads of a file feed, worked out once from its NT path.
enum ReadClass : uint8_t {
  kReadClassUnknown = 0,  // not worked out yet
  kReadClassPlain = 1,    // not a sound file
  kReadClassSound = 2,
  kReadClassStream = 3,  // a dialogue or front-end stream
  kReadClassMusic = 4,
};
ReadClass ReadClassOfPath(const char* ntPath);
