/*
 * Fills process-wide path buffers from the program folder, in one of two layouts, and derives the
 * game folder from the executable's path. The two functions write different buffers, so neither
 * depends on the other having run.
 */
#include "host_folders.h"

#include "string_routines.h"

uint32_t gNewFolderLayout;
char gPcDataFolder[kHostPathChars];
char gCacheFolder[kHostPathChars];
char gScreenshotFolder[kHostPathChars];
char gGameExecutable[kHostPathChars];
char gGameFolder[kHostPathChars];

void ChooseFolderLayout(const char* programFolder, uint32_t newLayout, char* saveFolder, uint32_t saveFolderSize) {
  gNewFolderLayout = newLayout;
  if (newLayout) {
    StrFormat(gPcDataFolder, sizeof(gPcDataFolder), "%s/Game data/PC", programFolder);
    // Built on gPcDataFolder, so that one has to be filled first.
    StrFormat(gCacheFolder, sizeof(gCacheFolder), "%s/cache", gPcDataFolder);
    StrFormat(gScreenshotFolder, sizeof(gScreenshotFolder), "%s/Screenshots", programFolder);
    // A save folder the caller already has is kept.
    if (saveFolder[0] == 0) StrFormat(saveFolder, saveFolderSize, "%s/Save Data", programFolder);
  } else {
    StrCopyBounded(gPcDataFolder, programFolder, sizeof(gPcDataFolder));
    StrFormat(gCacheFolder, sizeof(gCacheFolder), "%s/data", programFolder);
    StrFormat(gScreenshotFolder, sizeof(gScreenshotFolder), "%s/screenshots", programFolder);
  }
}

void SetGameExecutable(const char* path) {
  StrCopyBounded(gGameExecutable, path, sizeof(gGameExecutable));
  for (char* c = gGameExecutable; *c != 0; c++) {
    if (*c == '\\') *c = '/';
  }
  const char* slash = StrFindLastChar(gGameExecutable, '/');
  if (slash == nullptr) {
    StrCopyBounded(gGameFolder, ".", sizeof(gGameFolder));
    return;
  }
  // For "D:/Games/default.xbe" the length is 8, giving "D:/Games". The slash lies inside a buffer
  // of equal size, so the NUL fits too.
  uint32_t length = (uint32_t)(slash - gGameExecutable);
  MemCopy(gGameFolder, gGameExecutable, length);
  gGameFolder[length] = 0;
}
