// The rules of the Python environment's downloads that need no system: which addresses are fetched,
// which file of a library's index metadata is the wheel and what its digest is, and the line that
// makes the interpreter see the libraries.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "python/sha256.h"

constexpr size_t kUrlHostChars = 255;
constexpr size_t kUrlPathChars = 2047;
constexpr size_t kWheelUrlBytes = 1199;
constexpr size_t kPthReadBytes = 4032;
// Its value's shortest length: the tag below after a name of at least one character.
constexpr size_t kWheelNameShortest = 27;
constexpr const char kWheelTag[] = "-cp312-cp312-win_amd64.whl";
constexpr const char kSitePackagesLine[] = "Lib\\site-packages";

// "https://" host [/path]: the host up to the next '/' (1 to kUrlHostChars characters), the path the
// rest or "/" (at most kUrlPathChars). Any other scheme, an empty or over-long part: false.
bool SplitHttpsUrl(const char* url, char host[kUrlHostChars + 1], char path[kUrlPathChars + 1]);

struct WheelChoice {
  char url[kWheelUrlBytes + 1];
  uint8_t sha256[kSha256Bytes];
};

// In the index's JSON text (its entries' keys in alphabetical order, so a file's "digests" come before
// its "filename" and its "url" after): the first "filename" whose value is at least kWheelNameShortest
// characters and ends in kWheelTag; its "url" (before the next "filename", "https://" only) and the
// "sha256" of its own entry (after the previous "filename"). False when any of them is missing.
bool FindWheelInMetadata(const char* text, size_t length, WheelChoice* choice);

// The ._pth file's text as read (at most kPthReadBytes): false when it already names kSitePackagesLine,
// else true with the new text in out (a CR LF first when it does not end in a line feed, then the
// line and CR LF).
bool AmendPthText(const char* text, size_t length, char* out, size_t capacity, size_t* outLength);
