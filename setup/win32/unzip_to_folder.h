// Unpacking a downloaded archive (held in memory) into a folder, by the program copy's rule of which
// names are written.
#pragma once

#include <windows.h>

#include <stdint.h>

constexpr size_t kUnzipTargetChars = 1299;

// Every file entry extracted and written anew under the folder; the folders above each made. An
// archive that does not open, an entry refused, not extracted (or not given memory) or not written,
// or the task's stopped flag set, stops it with false.
bool UnzipToFolder(const uint8_t* image, uint64_t size, const wchar_t* folder);
