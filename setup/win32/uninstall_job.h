// The removal: action 14 starts UninstallThread, which deletes the installed files, the fixed lists
// (the ticked ones too), the empty folders left, the shortcuts and the uninstall entry, and then shows
// page 3. Nothing is deleted through a link or by a name that does not fit; what was to go and is
// still there (a running game holds its files) keeps the entry and is said on page 3.
#pragma once

#include <windows.h>

struct RemovalRequest {
  const wchar_t* folder;  // without trailing separators, a drive's root keeping its own
  bool deleteGameFiles;
  bool deleteSaves;
};

// The whole removal, on the calling thread; true when everything that was to go is gone (and so the
// uninstall entry, when it names this folder).
bool RemoveProgram(const RemovalRequest& request);
DWORD WINAPI UninstallThread(void* unused);
