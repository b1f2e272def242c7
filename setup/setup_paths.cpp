/*
 * Derives the setup's paths from the program's own path. BuildSetupPaths cuts off the file name
 * and hands the folder to SetWorkingFolder, which rebuilds the interpreter and script paths, so
 * the three stay in step.
 */
#include "setup_paths.h"

SetupPaths gSetupPaths;

void JoinPath(WideChar* destination, size_t capacity, const WideChar* folder, const WideChar* name) {
  WideCopy(destination, capacity, folder);
  size_t length = WideLength(destination);
  if (length == 0 || (destination[length - 1] != '\\' && destination[length - 1] != '/')) {
    WideAppend(destination, capacity, WIDE("\\"));
  }
  WideAppend(destination, capacity, name);
}

void SetWorkingFolder(SetupPaths* paths, const WideChar* folder) {
  WideCopy(paths->workingFolder, kWorkingFolderChars + 1, folder);
  JoinPath(paths->python, kBesidePathChars + 1, paths->workingFolder, WIDE("python\\python.exe"));
  JoinPath(paths->script, kBesidePathChars + 1, paths->workingFolder, WIDE("setup\\kwsetup.py"));
}

void BuildSetupPaths(const WideChar* modulePath, SetupPaths* paths) {
  WideCopy(paths->ownPath, kOwnPathChars + 1, modulePath);
  WideChar folder[kOwnPathChars + 1];
  WideCopy(folder, kOwnPathChars + 1, paths->ownPath);
  size_t cut = 0;
  for (size_t i = 0; folder[i] != 0; i++) {
    if (folder[i] == '\\' || folder[i] == '/') cut = i;
  }
  // "C:\a.exe" has its cut at 2, moved to 3 to keep "C:\"; "C:\Games\a.exe" is cut at 8, leaving
  // "C:\Games".
  if (cut > 0 && folder[cut - 1] == ':') cut++;
  folder[cut] = 0;
  SetWorkingFolder(paths, folder);
}
