// Whether the icons the Setup sign offers are in the PC data folder: a file query of its own, apart
// from the openers, which need no file system.
#include "menus/page_openers.h"
#include "runtime/host_folders.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

int IconFileExists(uint32_t which) {
  char path[kHostPathChars + 16];
  StrFormat(path, sizeof(path), "%s/%s", gPcDataFolder, which == 2 ? "icon_own.ico" : "icon.ico");
  FileStatInfo info;
  return FileStat(path, &info) && info.exists && !info.isFolder;
}
