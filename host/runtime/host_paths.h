// The sizes of the host's path buffers, named once so that a path kept by one part fits wherever
// another builds on it or hands it to the system.
#pragma once

#include <stdint.h>

enum : uint32_t {
  // A folder or path the host keeps (its folders, the storage layout's, a mapped NT name), NUL included.
  kHostPathChars = 1024,
  // A path built from a kept folder and a file name (the settings file, the log, default.xbe).
  kHostPathBufferChars = 1100,
};

// The platform layer cuts a path before it widens it for Windows, so that the cut path and its
// ending fit the buffer the call is given.
enum : uint32_t {
  kWindowsPathCut = kHostPathChars - 1,               // a kept path, into a kHostPathChars buffer
  kWindowsProgramPathCut = kHostPathBufferChars - 1,  // a built path whole
  // The one path of a recycle-bin list (two NULs after it, in kHostPathBufferChars), and a folder
  // search's pattern, "\*" included.
  kWindowsListPathCut = 1097,
  kWindowsSearchFolderCut = kWindowsListPathCut - 2,  // the folder before "\*"
  // The buffers a path is converted in: room for any cut above and its ending.
  kWindowsPathBufferChars = 1200,
};
static_assert(kWindowsListPathCut + 2 <= kHostPathBufferChars && kWindowsProgramPathCut < kWindowsPathBufferChars);
