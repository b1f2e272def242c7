/*
 * Decides whether a chosen path can serve as the game's source, which folder an install goes to
 * and which page is the start. SourceValidityOf asks the SourceListing callbacks about the disk
 * and builds candidate paths with JoinUtf8Path. A folder without its own default.xbe has its
 * entries passed to VisitEntry, which reports back through a FolderSearch; the search goes one
 * folder deep.
 */
#include "pages/source_rules.h"

#include "pages/page_controls.h"
#include "pages/setup_state.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

size_t Length(const char* text) {
  size_t length = 0;
  while (text[length] != 0) length++;
  return length;
}

// A name ending in ".xiso" does not end in ".iso", because the dot is part of the ending, so both
// are tested.
bool IsImageName(const char* name) { return EndsWithNoCase(name, ".iso") || EndsWithNoCase(name, ".xiso"); }

struct FolderSearch {
  const SourceListing* listing;
  const char* folder;
  bool found;
};

// An entry counts when it is named like an image or is a folder with default.xbe directly inside.
// Names with a leading dot are skipped, "." and ".." among them, so the folder itself and its
// parent are not searched.
bool VisitEntry(void* context, const char* name) {
  FolderSearch* search = (FolderSearch*)context;
  if (name[0] == '.') return false;
  if (IsImageName(name)) {
    search->found = true;
    return true;
  }
  char path[kPathTextBytes * 2];
  JoinUtf8Path(path, sizeof(path), search->folder, name);
  if (search->listing->pathKind(search->listing->context, path) != kPathFolder) return false;
  char xbe[kPathTextBytes * 2];
  JoinUtf8Path(xbe, sizeof(xbe), path, "default.xbe");
  search->found = search->listing->pathKind(search->listing->context, xbe) == kPathFile;
  return search->found;
}

}  // namespace

bool EndsWithNoCase(const char* text, const char* ending) {
  size_t textLength = Length(text), endingLength = Length(ending);
  if (endingLength > textLength) return false;
  const char* tail = text + textLength - endingLength;
  for (size_t i = 0; i < endingLength; i++)
    if (Lower(tail[i]) != Lower(ending[i])) return false;
  return true;
}

void JoinUtf8Path(char* destination, size_t capacity, const char* folder, const char* name) {
  if (capacity == 0) return;
  size_t at = 0;
  for (; folder[at] != 0 && at + 1 < capacity; at++) destination[at] = folder[at];
  // Either separator at the folder's end is used as it is, so "C:\Games" and "C:\Games\" give the
  // same joined path.
  if (at == 0 || (destination[at - 1] != '\\' && destination[at - 1] != '/')) {
    if (at + 1 < capacity) destination[at++] = '\\';
  }
  for (size_t i = 0; name[i] != 0 && at + 1 < capacity; i++) destination[at++] = name[i];
  destination[at] = 0;
}

int32_t SourceValidityOf(const SourceListing& listing, const char* path) {
  if (path[0] == 0) return kSourceNothing;
  int32_t kind = listing.pathKind(listing.context, path);
  if (kind == kPathFile) {
    return IsImageName(path) || EndsWithNoCase(path, "default.xbe") ? kSourceValid : kSourceNotValid;
  }
  if (kind != kPathFolder) return kSourceNotValid;
  char xbe[kPathTextBytes * 2];
  JoinUtf8Path(xbe, sizeof(xbe), path, "default.xbe");
  if (listing.pathKind(listing.context, xbe) == kPathFile) return kSourceValid;
  FolderSearch search = {&listing, path, false};
  listing.forEachEntry(listing.context, path, VisitEntry, &search);
  return search.found ? kSourceValid : kSourceNotValid;
}

void InstallFolderForChoice(const char* chosen, char* destination, size_t capacity) {
  // The folder's own name: what follows the last separator, trailing ones left out.
  size_t end = Length(chosen);
  while (end > 0 && (chosen[end - 1] == '\\' || chosen[end - 1] == '/')) end--;
  size_t start = end;
  while (start > 0 && chosen[start - 1] != '\\' && chosen[start - 1] != '/') start--;
  static const char kEnding[] = "kerbwick";
  size_t endingLength = sizeof(kEnding) - 1;
  // The length is checked first so that end - endingLength cannot wrap below zero or reach into
  // the parent's name. "D:\MyKerbwick\" is kept as chosen, while "D:\Games" gets kInstallSubFolder
  // joined on.
  bool keep = end - start >= endingLength;
  for (size_t i = 0; keep && i < endingLength; i++) keep = Lower(chosen[end - endingLength + i]) == kEnding[i];
  if (keep) {
    CopyPageText(destination, capacity, chosen);
    return;
  }
  JoinUtf8Path(destination, capacity, chosen, kInstallSubFolder);
}

int32_t BackToStartPage(bool removalMode, bool payload, bool gameInWorkingFolder) {
  // The order is the priority: removal mode wins over a payload, and a payload over a game already
  // in the working folder.
  if (removalMode) return kPageNumberRemove;
  if (payload) return kPageNumberInstallFolder;
  if (gameInWorkingFolder) return kPageNumberInstalled;
  return kPageNumberChooseCopy;
}
