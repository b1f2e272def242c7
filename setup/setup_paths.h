// The setup's fixed paths, filled once at start-up and read by every part of the setup.
#pragma once

#include "setup_strings.h"

constexpr size_t kOwnPathChars = 1100;
constexpr size_t kWorkingFolderChars = 1023;
constexpr size_t kBesidePathChars = 1099;  // the interpreter and the script

struct SetupPaths {
  WideChar ownPath[kOwnPathChars + 1];
  // The game folder for all later work; a backslash right after a drive colon stays ("C:\").
  WideChar workingFolder[kWorkingFolderChars + 1];
  WideChar python[kBesidePathChars + 1];  // working folder\python\python.exe
  WideChar script[kBesidePathChars + 1];  // working folder\setup\kwsetup.py
};

void BuildSetupPaths(const WideChar* modulePath, SetupPaths* paths);
// After a program copy the install folder becomes the working folder: the paths below it follow.
void SetWorkingFolder(SetupPaths* paths, const WideChar* folder);
// folder + '\' + name into destination, without a second backslash after a folder that ends in one.
void JoinPath(WideChar* destination, size_t capacity, const WideChar* folder, const WideChar* name);

extern SetupPaths gSetupPaths;
