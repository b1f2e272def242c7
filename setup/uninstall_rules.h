// The removal's rules that need no system: what it deletes besides the installed list, which list
// lines it may delete and where, and when the folder is a drive's root, which it never sweeps. The
// deleting itself is win32/uninstall_job.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "setup_strings.h"

enum RemovalGroup {
  kRemoveAlways = 0,
  kRemoveWithGameFiles = 1,  // "Also delete the installed game files"
  kRemoveWithSaves = 2,      // "Also delete my saved games and settings"
};

// A file or a folder (with everything in it) under the removal folder.
struct RemovalRow {
  const WideChar* name;
  bool folder;
  int32_t group;  // RemovalGroup
};
constexpr size_t kRemovalRowCount = 17;
extern const RemovalRow kRemovalRows[kRemovalRowCount];

// The host's shortcuts and the setup's, by name: on the desktop (the first) and in the programs folder.
extern const WideChar kDesktopShortcut[];
extern const WideChar kProgramsShortcuts[2][40];

// Page 3's text after its line when something that was to go is still there.
extern const char kFilesStayText[];
// Page 4's text when the removal folder's name did not fit whole: nothing is removed.
extern const char kFolderTooLongText[];

// A drive's root ("C:", "C:\") or a share's ("\\server\share", with or without a trailing '\').
bool IsFolderRoot(const WideChar* folder);

// Trailing '\' and '/' removed, the first three characters kept ("C:\" stays).
void TrimFolderSeparators(WideChar* folder);

// The target of one line of installed_files.txt (length bytes, no line feed): folder + '\' + the name
// with '\' for '/', by the rule the files were written by. False for a line that is passed over: one
// that could name something outside the folder or a device, or whose name (600 units) or path
// (capacity units) would not fit whole.
bool RemovalListTarget(const WideChar* folder, const char* line, size_t length, WideChar* target, size_t capacity);
