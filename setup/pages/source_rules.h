// The rules behind the source and the install folder, over an interface to the file system so that
// they run on fixture folders natively: what counts as the game's files, the folder that action 11
// makes of the one chosen, and the first page that action 10 goes back to. Paths are UTF-8 with '\'.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum PathKind { kPathMissing = 0, kPathFile = 1, kPathFolder = 2 };

struct SourceListing {
  void* context;
  int32_t (*pathKind)(void* context, const char* path);
  // Calls visit with each entry's name (no folder part) until it returns true.
  void (*forEachEntry)(void* context, const char* folder, bool (*visit)(void* visitContext, const char* name),
                       void* visitContext);
};

// SourceValidity of a path: 0 empty, 1 the game's files or a disc image, -1 anything else.
int32_t SourceValidityOf(const SourceListing& listing, const char* path);

bool EndsWithNoCase(const char* text, const char* ending);
// folder + '\' + name, without a second backslash after a folder that ends in one; cut at capacity.
void JoinUtf8Path(char* destination, size_t capacity, const char* folder, const char* name);

constexpr const char kInstallSubFolder[] = "The Quimbles Kerbwick";
// The folder chosen as it stands when its name ends in Kerbwick (without case), else its sub-folder
// "The Quimbles Kerbwick".
void InstallFolderForChoice(const char* chosen, char* destination, size_t capacity);

// Action 10's page: 6 in removal mode, 5 with a payload, 1 with the game in the working folder, else 0.
int32_t BackToStartPage(bool removalMode, bool payload, bool gameInWorkingFolder);
