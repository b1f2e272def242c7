/*
 * Prepares the host folders behind the game's drives, moves saves from the older layout and links
 * D: to the disc's device path. SetUpStorageLayout sets gStorageFolders first, because
 * MoveOlderLayout takes its paths from there, and makes the destination folders before anything
 * moves. Without a save folder no move is tried and saves belong under E in the cache folder. An
 * entry that cannot be moved is logged and does not stop the others.
 */
#include "storage_layout.h"

#include "device_paths.h"
#include "file_system_text.h"
#include "object_names.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

static void MakeFolderIn(const char* parent, const char* name) {
  char path[kHostPathChars];
  StrFormat(path, sizeof(path), "%s/%s", parent, name);
  MakeFolder(path);
}

static bool Exists(const char* path) {
  FileStatInfo info;
  return FileStat(path, &info) != 0;
}

// A file already at to that was written no earlier than the one at from: the current one, which
// an older copy must not replace.
static bool NotOlder(const char* to, const char* from) {
  FileStatInfo current, older;
  // Also false when either file cannot be read or a folder stands at to; the caller then goes on
  // to try the move.
  if (!FileStat(to, &current) || current.isFolder || !FileStat(from, &older)) return false;
  return current.lastWriteTime >= older.lastWriteTime;
}

// Earlier versions kept the saves as on the Xbox, in UDATA\4B570021 and TDATA\4B570021 below the
// save folder. Each entry moves to where the drive rows now put it; returns how many moved.
static uint32_t MoveOlderLayout(const char* kind, bool savedGames) {
  const StorageFolders& folders = gStorageFolders;
  char kindFolder[kHostPathChars];
  char titleFolder[kHostPathChars];
  StrFormat(kindFolder, sizeof(kindFolder), "%s/%s", folders.save, kind);
  StrFormat(titleFolder, sizeof(titleFolder), "%s/4B570021", kindFolder);
  FolderEntry* entries = nullptr;
  uint32_t count = 0;
  ListFolder(titleFolder, &entries, &count);
  uint32_t moved = 0;
  for (uint32_t i = 0; i < count; i++) {
    const FolderEntry& entry = entries[i];
    // Skips "." and "..", and with them every other name that starts with a dot; such an entry
    // stays in the old folder.
    if (entry.name[0] == '.') continue;
    char from[kHostPathChars];
    char to[kHostPathChars];
    StrFormat(from, sizeof(from), "%s/%s", titleFolder, entry.name);
    if (!savedGames) {
      StrFormat(to, sizeof(to), "%s/%s/%s", folders.save, kHighScoresFolder, entry.name);
      if (!entry.isFolder && NotOlder(to, from)) {
        LogMessage(
            kLogWarning, "saved games: %s in %s is newer; %s left where it is", entry.name, kHighScoresFolder, from);
        continue;
      }
    } else if (IsSaveMetaFileName(entry.name)) {
      StrFormat(to, sizeof(to), "%s/E/UDATA/4B570021/%s", folders.cache, entry.name);
    } else {
      StrFormat(to, sizeof(to), "%s/%s", folders.save, entry.name);
      // A save folder already at the destination wins whatever its age: the two are neither
      // compared nor merged.
      if (entry.isFolder && Exists(to)) {
        LogMessage(kLogWarning, "saved games: %s is in Save Data already; %s left where it is", entry.name, from);
        continue;
      }
    }
    if (MovePath(from, to)) {
      moved++;
    } else {
      LogMessage(kLogWarning, "saved games: could not move %s to %s", from, to);
    }
  }
  // entry refers into this list, so it is freed only after the loop.
  FreeFolderList(entries, count);
  // Only empty folders go: whatever stayed keeps them.
  DeletePath(titleFolder);
  // Comes after titleFolder, which lies inside it and would keep it from being empty.
  DeletePath(kindFolder);
  return moved;
}

void SetUpStorageLayout(const char* gameFolder, const char* cacheFolder) {
  SetStorageFolders(gameFolder, cacheFolder, gHostSettings.saveFolder);
  const StorageFolders& folders = gStorageFolders;
  MakeFolder(folders.cache);
  // With a save folder set, E is made further down together with its metadata folders.
  if (folders.save[0] == 0) MakeFolderIn(folders.cache, "E");
  static const char* const kPartitions[] = {"C", "X", "Y", "Z"};
  for (const char* partition : kPartitions) MakeFolderIn(folders.cache, partition);

  if (folders.save[0] != 0) {
    MakeFolder(folders.save);
    // Parents come first, so each level exists before the next is made in it. The last one is
    // where MoveOlderLayout puts the save metadata files.
    static const char* const kMetadataFolders[] = {"E", "E/UDATA", "E/UDATA/4B570021"};
    for (const char* folder : kMetadataFolders) MakeFolderIn(folders.cache, folder);
    MakeFolderIn(folders.save, kHighScoresFolder);
    uint32_t moved = MoveOlderLayout("UDATA", true);
    moved += MoveOlderLayout("TDATA", false);
    if (moved > 0) {
      LogMessage(kLogInfo,
                 "saved games: %u files and folders moved to the new layout (each save directly in %s, high scores "
                 "in High Scores)",
                 moved,
                 folders.save);
    }
  }

  // Set with or without a save folder. ResolveObjectPath puts the target in place of the drive, so
  // D:\a becomes \Device\CdRom0\a.
  SymlinkTableSet("\\??\\D:", "\\Device\\CdRom0");
  LogMessage(kLogInfo, "game files: %s", folders.game);
  LogMessage(kLogInfo, "save/cache data: %s", folders.cache);
  bool saveFolder = folders.save[0] != 0;
  LogMessage(kLogInfo, "saved games: %s%s", saveFolder ? folders.save : folders.cache, saveFolder ? "" : "/E");
}
