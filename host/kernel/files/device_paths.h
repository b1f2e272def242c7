// From NT paths to host paths: the drive rows, raw partition images, memory units and the save
// folder's rules for the game's saved games and high scores. Folder paths use '/'.
#pragma once

#include <stdint.h>

#include "runtime/host_paths.h"

// Kept by SetUpStorageLayout; the save folder may be empty (the saves then live in the cache's E).
struct StorageFolders {
  char game[kHostPathChars];  // where default.xbe lies
  char cache[kHostPathChars];
  char save[kHostPathChars];
};
extern StorageFolders gStorageFolders;
void SetStorageFolders(const char* game, const char* cache, const char* save);

// The save locations seen as memory units: the folder of unit c, or null when there is no such
// location; and the note that a unit's folder was made. Both null until save locations exist.
typedef const char* (*MemoryUnitFolderRoutine)(uint32_t unit);
typedef void (*MemoryUnitMadeRoutine)(uint32_t unit, const char* folder);
extern MemoryUnitFolderRoutine gMemoryUnitFolder;
extern MemoryUnitMadeRoutine gMemoryUnitMade;

// 0, 0xC000003A (no such device or location) or 0xC0000033 (a name that would leave its folder:
// a ".." part, a drive, a stream or a second device inside it, or a name Windows keeps for a
// device; warned once per name). create asks that a missing memory-unit folder be made.
uint32_t MapDevicePathToHost(char out[kHostPathChars], const char* path, uint32_t* readOnly, uint32_t create);

// The save folder's folder of the high scores (the game's TDATA\4B570021), beside the saves.
extern const char kHighScoresFolder[];
// Whether a listing of the host folder leaves the entry out: in the save folder, which the game
// lists as its saved games, the high scores' folder is no save. By name it still opens.
bool HiddenFromListing(const char* folder, const char* name);

// A raw partition: "\Device\Harddisk0\Partition" and one digit 0 to 5, nothing else. Its number, or -1.
int32_t RawPartitionNumber(const char* path);
// The partition a path lies on ("\Device\Harddisk0\Partition" and a digit 0 to 5, then '\' or the
// end), or 0 for anything else.
uint32_t PartitionOfPath(const char* path);

// Whether the parts of a path ('\' or '/' between them) keep it inside the folder it is put under.
bool PathPartsStayInside(const char* parts);
