// The host's folders, chosen at start-up and read by the parts that keep files: the flat layout of
// earlier versions (everything beside the program) or the new one under "Game data".
#pragma once

#include <stdint.h>

#include "host_paths.h"

extern uint32_t gNewFolderLayout;
extern char gPcDataFolder[kHostPathChars];  // the host's own files
extern char gCacheFolder[kHostPathChars];   // handed to the storage layout
extern char gScreenshotFolder[kHostPathChars];
extern char gGameExecutable[kHostPathChars];  // default.xbe, '/' separated
extern char gGameFolder[kHostPathChars];      // the folder of default.xbe, "." when it has none

// Sets the folders of one layout under the program folder. In the new layout an empty save folder
// becomes "Save Data" beside the program; in the flat one it stays empty for the storage layout.
void ChooseFolderLayout(const char* programFolder, uint32_t newLayout, char* saveFolder, uint32_t saveFolderSize);

// Keeps the path of default.xbe with '/' separators and its folder.
void SetGameExecutable(const char* path);
