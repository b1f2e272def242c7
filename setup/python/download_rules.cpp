#include "python/download_rules.h"

namespace {

bool StartsWith(const char* text, size_t length, const char* prefix) {
  for (size_t i = 0; prefix[i] != 0; i++) {
    if (i >= length || text[i] != prefix[i]) return false;
  }
  return true;
}

// A JSON string value as the index writes these three: no escapes but "\/" (read as '/'). The value
// goes into out (capacity with its terminator); false for a value that is cut, escaped otherwise or
// not a string.
bool ReadStringValue(const char* text, size_t length, size_t at, char* out, size_t capacity, size_t* valueLength) {
  while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) at++;
  if (at >= length || text[at] != ':') return false;
  at++;
  while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) at++;
  if (at >= length || text[at] != '"') return false;
  at++;
  size_t used = 0;
  for (; at < length && text[at] != '"'; at++) {
    char c = text[at];
    if (c == '\\') {
      if (at + 1 >= length || text[at + 1] != '/') return false;
      c = '/';
      at++;
    }
    if (used + 1 >= capacity) return false;
    out[used++] = c;
  }
  if (at >= length) return false;
  out[used] = 0;
  *valueLength = used;
  return true;
}

// The next key named so (with its quotes) at or after from; length when none.
size_t FindKey(const char* text, size_t length, size_t from, const char* quotedKey) {
  size_t keyLength = 0;
  while (quotedKey[keyLength] != 0) keyLength++;
  for (size_t at = from; at + keyLength <= length; at++) {
    if (StartsWith(text + at, length - at, quotedKey)) return at;
  }
  return length;
}

bool EndsWith(const char* text, size_t length, const char* suffix) {
  size_t suffixLength = 0;
  while (suffix[suffixLength] != 0) suffixLength++;
  return length >= suffixLength && StartsWith(text + length - suffixLength, suffixLength, suffix);
}

}  // namespace

bool SplitHttpsUrl(const char* url, char host[kUrlHostChars + 1], char path[kUrlPathChars + 1]) {
  static const char kScheme[] = "https://";
  size_t length = 0;
  while (url[length] != 0) length++;
  if (!StartsWith(url, length, kScheme)) return false;
  size_t at = sizeof(kScheme) - 1, hostLength = 0;
  while (at < length && url[at] != '/') {
    if (hostLength == kUrlHostChars) return false;
    host[hostLength++] = url[at++];
  }
  if (hostLength == 0) return false;
  host[hostLength] = 0;
  size_t pathLength = 0;
  if (at == length) path[pathLength++] = '/';
  while (at < length) {
    if (pathLength == kUrlPathChars) return false;
    path[pathLength++] = url[at++];
  }
  path[pathLength] = 0;
  return true;
}

bool FindWheelInMetadata(const char* text, size_t length, WheelChoice* choice) {
  size_t previousName = 0;  // where the entry of the file looked at begins, at the latest
  for (size_t at = FindKey(text, length, 0, "\"filename\""); at < length;) {
    char name[512];
    size_t nameLength = 0;
    size_t next = FindKey(text, length, at + 1, "\"filename\"");
    bool matches = ReadStringValue(text, length, at + 10, name, sizeof(name), &nameLength) &&
                   nameLength >= kWheelNameShortest && EndsWith(name, nameLength, kWheelTag);
    if (!matches) {
      previousName = at + 1;
      at = next;
      continue;
    }
    // Its address: the first "url" before the next file's name.
    size_t url = FindKey(text, next, at, "\"url\"");
    size_t urlLength = 0;
    if (url >= next || !ReadStringValue(text, next, url + 5, choice->url, sizeof(choice->url), &urlLength)) {
      return false;
    }
    if (!StartsWith(choice->url, urlLength, "https://")) return false;
    // Its digest: the last "sha256" of its own entry, between the previous name and its own.
    size_t digest = length;
    for (size_t key = FindKey(text, at, previousName, "\"sha256\""); key < at;
         key = FindKey(text, at, key + 1, "\"sha256\"")) {
      digest = key;
    }
    char hex[72];
    size_t hexLength = 0;
    return digest < at && ReadStringValue(text, at, digest + 8, hex, sizeof(hex), &hexLength) &&
           ParseHexDigest(hex, hexLength, choice->sha256);
  }
  return false;
}

bool AmendPthText(const char* text, size_t length, char* out, size_t capacity, size_t* outLength) {
  if (length > kPthReadBytes) length = kPthReadBytes;
  static const char kLine[] = "Lib\\site-packages";
  for (size_t at = 0; at + sizeof(kLine) - 1 <= length; at++) {
    if (StartsWith(text + at, length - at, kLine)) return false;
  }
  size_t used = 0;
  auto put = [&](char c) {
    if (used + 1 < capacity) out[used++] = c;
  };
  for (size_t i = 0; i < length; i++) put(text[i]);
  if (length == 0 || text[length - 1] != '\n') {
    put('\r');
    put('\n');
  }
  for (size_t i = 0; kLine[i] != 0; i++) put(kLine[i]);
  put('\r');
  put('\n');
  if (capacity != 0) out[used] = 0;
  *outLength = used;
  return true;
}
