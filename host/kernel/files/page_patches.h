// The rows that name the game's inner files to serve patched from its archives, and the form of a
// patch. The table ends with a row whose archive suffix is null.
#pragma once

#include <stdint.h>

struct PagePatch;

// A patch works on an inner file's image: size bytes used of capacity, from PageAlloc. It returns
// the image, or a larger one from PageAlloc (the old one then given back with PageFree and its
// capacity), with size and capacity updated. What it cannot patch it leaves as it is.
typedef uint8_t* (*PagePatchRoutine)(uint8_t* image, uint32_t* size, uint32_t* capacity, const PagePatch* row);

struct PagePatch {
  const char* archiveSuffix;  // compared with the end of the archive's NT path, ignoring case
  const char* innerFile;      // the inner file's name as the archive holds it, '\' between folders
  const char* find;           // or null
  const char* replace;        // or null
  PagePatchRoutine patch;
};

extern const PagePatch kPagePatchRows[];
