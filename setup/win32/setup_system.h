// Small questions to the file system, in the setup's wide paths.
#pragma once

#include <windows.h>

bool IsFile(const wchar_t* path);
bool IsFolder(const wchar_t* path);
// Under the folder: folder + '\' + name.
bool IsFileUnder(const wchar_t* folder, const wchar_t* name);
