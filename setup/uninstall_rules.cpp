/*
 * Keeps the fixed lists and texts of a removal, and answers questions about paths from their text
 * alone. The root test ignores surplus trailing separators itself, so it gives the same answer
 * before and after trimming. A line of the installed list becomes a target only once its length
 * and then its name have passed.
 */
#include "uninstall_rules.h"

#include "zip/entry_names.h"

// The count is fixed in the header and has to change with the rows: one row too many does not
// compile, one too few leaves a last row with a null name in kRemoveAlways.
const RemovalRow kRemovalRows[kRemovalRowCount] = {
    {WIDE("setup\\installed_files.txt"), false, kRemoveAlways},
    {WIDE("KerbwickSetup.log"), false, kRemoveAlways},
    {WIDE("KerbwickVR.log"), false, kRemoveAlways},
    {WIDE("KerbwickVR-previous.log"), false, kRemoveAlways},
    {WIDE("setup\\__pycache__"), true, kRemoveAlways},
    {WIDE("setup\\tools\\__pycache__"), true, kRemoveAlways},
    {WIDE("setup\\wrappers\\__pycache__"), true, kRemoveAlways},
    {WIDE("setup\\models"), true, kRemoveAlways},
    {WIDE("python"), true, kRemoveAlways},
    {WIDE("Game Data"), true, kRemoveWithGameFiles},
    {WIDE("Setup Work"), true, kRemoveWithGameFiles},
    {WIDE("Save Data"), true, kRemoveWithSaves},
    {WIDE("Screenshots"), true, kRemoveWithSaves},
    {WIDE("Kerbwick.ini"), false, kRemoveWithSaves},
    {WIDE("Kerbwick.log"), false, kRemoveWithSaves},
    {WIDE("Kerbwick-previous.log"), false, kRemoveWithSaves},
    {WIDE("Kerbwick-crash.log"), false, kRemoveWithSaves},
};

const WideChar kDesktopShortcut[] = WIDE("The Quimbles Kerbwick.lnk");
const WideChar kProgramsShortcuts[2][40] = {WIDE("The Quimbles Kerbwick.lnk"),
                                            WIDE("The Quimbles Kerbwick - Setup.lnk")};

const char kFilesStayText[] = "Some files were in use and stay: close the game, then remove again.";
const char kFolderTooLongText[] = "The folder's name is too long to remove it safely: nothing was removed.";

static bool IsSeparator(WideChar c) { return c == '\\' || c == '/'; }

bool IsFolderRoot(const WideChar* folder) {
  size_t length = WideLength(folder);
  while (length > 3 && IsSeparator(folder[length - 1])) length--;
  // "C:\\" was cut to "C:\" above and passes; "C:x" and "C:\Games" do not.
  if (length >= 2 && folder[1] == ':') return length == 2 || (length == 3 && IsSeparator(folder[2]));
  if (length < 2 || !IsSeparator(folder[0]) || !IsSeparator(folder[1])) return false;
  // "\\server\share": one separator after the server's name, none after the share's but a last one.
  size_t separators = 0;
  // "\\server\share" counts one separator and is a root, "\\server\share\games" counts two and is
  // not.
  for (size_t i = 2; i < length; i++) {
    if (IsSeparator(folder[i]) && i + 1 < length) separators++;
  }
  return separators <= 1;
}

// "C:\Games\\" becomes "C:\Games". "C:\" keeps its separator because "C:" alone means the drive's
// current folder.
void TrimFolderSeparators(WideChar* folder) {
  size_t length = WideLength(folder);
  while (length > 3 && IsSeparator(folder[length - 1])) folder[--length] = 0;
}

bool RemovalListTarget(const WideChar* folder, const char* line, size_t length, WideChar* target, size_t capacity) {
  // Each unit takes at most three UTF-8 bytes: a longer line cannot be a name that fits.
  char name[kEntryNameLongest * 3 + 1];
  if (length == 0 || length > kEntryNameLongest * 3) return false;
  // The line has a length but no ending zero, which the name check needs.
  for (size_t i = 0; i < length; i++) name[i] = line[i];
  name[length] = 0;
  if (!EntryNameWritable(name)) return false;
  return EntryTargetPath((const char16_t*)folder, name, (uint32_t)length, (char16_t*)target, (uint32_t)capacity);
}
