#include "device_paths.h"

#include "file_system_text.h"
#include "kernel/nt_status.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

StorageFolders gStorageFolders;
MemoryUnitFolderRoutine gMemoryUnitFolder;
MemoryUnitMadeRoutine gMemoryUnitMade;

void SetStorageFolders(const char* game, const char* cache, const char* save) {
  StrCopyBounded(gStorageFolders.game, game, kHostPathChars);
  StrCopyBounded(gStorageFolders.cache, cache, kHostPathChars);
  StrCopyBounded(gStorageFolders.save, save, kHostPathChars);
}

// The folders below the cache folder that stand for the hard disk's partitions, and the DVD.
struct DriveRow {
  const char* device;
  const char* cacheFolder;  // null: the game folder itself
  uint32_t readOnly;
};
constexpr DriveRow kDriveRows[] = {
    {"\\Device\\CdRom0", nullptr, 1},
    {"\\Device\\Harddisk0\\Partition1", "E", 0},
    {"\\Device\\Harddisk0\\Partition2", "C", 0},
    {"\\Device\\Harddisk0\\Partition3", "X", 0},
    {"\\Device\\Harddisk0\\Partition4", "Y", 0},
    {"\\Device\\Harddisk0\\Partition5", "Z", 0},
};

// The partition of the saves: its cache folder gives way to the save folder when one is set.
static const char kSavesCacheFolder[] = "E";
static const char kPartitionPrefix[] = "\\Device\\Harddisk0\\Partition";
static const char kSavedGamesPart[] = "UDATA\\4B570021";
static const char kTitleDataPart[] = "TDATA\\4B570021";
const char kHighScoresFolder[] = "High Scores";

bool HiddenFromListing(const char* folder, const char* name) {
  const char* save = gStorageFolders.save;
  return save[0] != 0 && StrCompare(folder, save) == 0 && StrCompareNoCase(name, kHighScoresFolder) == 0;
}

static bool StartsWithNoCase(const char* text, const char* prefix) {
  return StrCompareNoCaseN(text, prefix, StrLength(prefix)) == 0;
}

// What follows a device name that stands whole (then '\' or the end), or null.
static const char* AfterDevice(const char* path, const char* device) {
  uint32_t length = StrLength(device);
  if (StrCompareNoCaseN(path, device, length) != 0) return nullptr;
  if (path[length] != 0 && path[length] != '\\') return nullptr;
  return path + length;
}

int32_t RawPartitionNumber(const char* path) {
  if (!StartsWithNoCase(path, kPartitionPrefix)) return -1;
  const char* digit = path + sizeof(kPartitionPrefix) - 1;
  if (digit[0] < '0' || digit[0] > '5' || digit[1] != 0) return -1;
  return digit[0] - '0';
}

uint32_t PartitionOfPath(const char* path) {
  if (!StartsWithNoCase(path, kPartitionPrefix)) return 0;
  const char* digit = path + sizeof(kPartitionPrefix) - 1;
  if (digit[0] < '0' || digit[0] > '5' || (digit[1] != 0 && digit[1] != '\\')) return 0;
  return (uint32_t)(digit[0] - '0');
}

// ---- Names that stay inside their folder ----

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A name Windows takes for a device in any folder: CON, PRN, AUX, NUL, COM1-9, LPT1-9 and the
// console's two, also with an extension or trailing blanks.
static bool IsWindowsDeviceName(const char* part, uint32_t length) {
  uint32_t base = 0;
  while (base < length && part[base] != '.') base++;
  while (base > 0 && part[base - 1] == ' ') base--;
  char name[8];
  if (base == 0 || base >= sizeof(name)) return false;
  for (uint32_t i = 0; i < base; i++) name[i] = CharToLower(part[i]);
  name[base] = 0;
  static const char* const kNames[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* known : kNames) {
    if (StrCompare(name, known) == 0) return true;
  }
  bool numbered = base == 4 && (StrCompareN(name, "com", 3) == 0 || StrCompareN(name, "lpt", 3) == 0);
  return numbered && name[3] >= '1' && name[3] <= '9';
}

static bool PartStaysInside(const char* part, uint32_t length) {
  uint32_t dots = 0;
  bool onlyDotsAndBlanks = true;
  for (uint32_t i = 0; i < length; i++) {
    if (part[i] == ':') return false;  // a drive, or a stream of the file
    if (part[i] == '.') {
      dots++;
    } else if (part[i] != ' ') {
      onlyDotsAndBlanks = false;
    }
  }
  // ".." and what Windows trims to it (blanks and dots at the end of a name go).
  if (onlyDotsAndBlanks && dots >= 2) return false;
  bool devicePrefix =
      (length == 6 && StrCompareNoCaseN(part, "Device", 6) == 0) || (length == 2 && part[0] == '?' && part[1] == '?');
  return !devicePrefix && !IsWindowsDeviceName(part, length);
}

bool PathPartsStayInside(const char* parts) {
  const char* at = parts;
  while (*at != 0) {
    while (IsSeparator(*at)) at++;
    const char* start = at;
    while (*at != 0 && !IsSeparator(*at)) at++;
    if (at > start && !PartStaysInside(start, (uint32_t)(at - start))) return false;
  }
  return true;
}

// Each refused name is warned about once; the names are kept as hashes.
enum : uint32_t { kRefusedNamesKept = 64 };
static uint32_t gRefusedNames[kRefusedNamesKept];
static uint32_t gRefusedNameCount;

static uint32_t HashName(const char* name) {
  uint32_t hash = 0x811C9DC5u;
  for (; *name != 0; name++) hash = (hash ^ (uint8_t)*name) * 16777619u;
  return hash;
}

static uint32_t RefuseName(const char* name) {
  uint32_t hash = HashName(name);
  for (uint32_t i = 0; i < gRefusedNameCount && i < kRefusedNamesKept; i++) {
    if (gRefusedNames[i] == hash) return kStatusObjectNameInvalid;
  }
  if (gRefusedNameCount < kRefusedNamesKept) gRefusedNames[gRefusedNameCount++] = hash;
  LogMessage(kLogWarning, "file name %s refused: it would reach outside its folder", name);
  return kStatusObjectNameInvalid;
}

// ---- Mapping ----

// folder and then the remainder with '\' as '/', cut at 1023 characters; 0 when the cut left a
// remainder that would leave the folder.
static bool JoinHostPath(char out[kHostPathChars], const char* folder, const char* remainder) {
  uint32_t length = StrFormat(out, kHostPathChars, "%s%s", folder, remainder);
  uint32_t start = StrLength(folder);
  if (start >= kHostPathChars) start = kHostPathChars - 1;
  for (char* c = out + start; *c != 0; c++) {
    if (*c == '\\') *c = '/';
  }
  return length < kHostPathChars || PathPartsStayInside(out + start);
}

static bool IsFolder(const char* path) {
  FileStatInfo info;
  return FileStat(path, &info) && info.isFolder;
}

static bool MakeFolderWithParent(const char* folder) {
  char parent[kHostPathChars];
  StrCopyBounded(parent, folder, sizeof(parent));
  char* slash = (char*)StrFindLastChar(parent, '/');
  char* backslash = (char*)StrFindLastChar(parent, '\\');
  if (backslash != nullptr && (slash == nullptr || backslash > slash)) slash = backslash;
  if (slash != nullptr && slash != parent) {
    *slash = 0;
    MakeFolder(parent);
  }
  return MakeFolder(folder) != 0;
}

// "\Device\MU_" and one hexadecimal digit, then '\' or the end: the unit's number, or -1.
static int32_t MemoryUnitNumber(const char* path, const char** rest) {
  if (!StartsWithNoCase(path, "\\Device\\MU_")) return -1;
  char digit = CharToLower(path[11]);
  int32_t unit = digit >= '0' && digit <= '9' ? digit - '0' : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10 : -1;
  if (unit < 0 || (path[12] != 0 && path[12] != '\\')) return -1;
  *rest = path + 12;
  return unit;
}

static uint32_t MapMemoryUnit(char out[kHostPathChars], uint32_t unit, const char* rest, uint32_t* readOnly,
                              uint32_t create) {
  const char* folder = gMemoryUnitFolder != nullptr ? gMemoryUnitFolder(unit) : nullptr;
  if (folder == nullptr) return kStatusObjectPathNotFound;
  char empty[kHostPathChars];
  StrFormat(empty, sizeof(empty), "%s/MU_empty", gStorageFolders.cache);
  if (!IsFolder(folder)) {
    if (create && MakeFolderWithParent(folder)) {
      LogMessage(kLogInfo, "save locations: made %s", folder);
      if (gMemoryUnitMade != nullptr) gMemoryUnitMade(unit, folder);
    } else {
      // An empty, read-only unit: the game sees no saves there and writes none.
      MakeFolder(empty);
      folder = empty;
      *readOnly = 1;
    }
  }
  return JoinHostPath(out, folder, rest) ? kStatusSuccess : kStatusObjectNameInvalid;
}

// The saved games and high scores when a save folder is set; part follows "Partition1\".
static bool MapSaveFolderPart(char out[kHostPathChars], const char* part) {
  const StorageFolders& folders = gStorageFolders;
  char folder[kHostPathChars];
  uint32_t savedGames = sizeof(kSavedGamesPart) - 1;
  if (StrCompareNoCase(part, kSavedGamesPart) == 0) return JoinHostPath(out, folders.save, "");
  if (StrCompareNoCaseN(part, kSavedGamesPart, savedGames) == 0 && part[savedGames] == '\\') {
    const char* name = part + savedGames + 1;
    if (IsSaveMetaFileName(name)) {
      StrFormat(folder, sizeof(folder), "%s/E/UDATA/4B570021", folders.cache);
      return JoinHostPath(out, folder, part + savedGames);
    }
    // A save's folder and everything in it lie directly in the save folder.
    return JoinHostPath(out, folders.save, part + savedGames);
  }
  uint32_t titleData = sizeof(kTitleDataPart) - 1;
  if (StrCompareNoCaseN(part, kTitleDataPart, titleData) == 0 && (part[titleData] == 0 || part[titleData] == '\\')) {
    StrFormat(folder, sizeof(folder), "%s/%s", folders.save, kHighScoresFolder);
    return JoinHostPath(out, folder, part + titleData);
  }
  StrFormat(folder, sizeof(folder), "%s/E", folders.cache);
  return JoinHostPath(out, folder, part - 1);
}

uint32_t MapDevicePathToHost(char out[kHostPathChars], const char* path, uint32_t* readOnly, uint32_t create) {
  *readOnly = 0;
  out[0] = 0;
  const StorageFolders& folders = gStorageFolders;
  // Everything after "\Device\" is checked: a device named twice is refused as well.
  const char* parts = StartsWithNoCase(path, "\\Device\\") ? path + 8 : path;
  if (!PathPartsStayInside(parts)) return RefuseName(path);

  uint32_t status = kStatusSuccess;
  const char* rest = nullptr;
  int32_t raw = RawPartitionNumber(path);
  int32_t unit = MemoryUnitNumber(path, &rest);
  if (raw >= 0) {
    StrFormat(out, kHostPathChars, "%s/partition%c.img", folders.cache, (char)('0' + raw));
  } else if (unit >= 0) {
    status = MapMemoryUnit(out, (uint32_t)unit, rest, readOnly, create);
  } else if (folders.save[0] != 0 && StartsWithNoCase(path, "\\Device\\Harddisk0\\Partition1\\")) {
    if (!MapSaveFolderPart(out, path + 29)) status = kStatusObjectNameInvalid;
  } else {
    status = kStatusObjectPathNotFound;
    for (const DriveRow& row : kDriveRows) {
      rest = AfterDevice(path, row.device);
      if (rest == nullptr) continue;
      char folder[kHostPathChars];
      if (row.cacheFolder == nullptr) {
        StrCopyBounded(folder, folders.game, sizeof(folder));
      } else if (folders.save[0] != 0 && StrCompare(row.cacheFolder, kSavesCacheFolder) == 0) {
        StrCopyBounded(folder, folders.save, sizeof(folder));
      } else {
        StrFormat(folder, sizeof(folder), "%s/%s", folders.cache, row.cacheFolder);
      }
      *readOnly = row.readOnly;
      status = JoinHostPath(out, folder, rest) ? kStatusSuccess : kStatusObjectNameInvalid;
      break;
    }
  }
  if (status == kStatusObjectNameInvalid) {
    out[0] = 0;
    *readOnly = 0;
    return RefuseName(path);
  }
  if (status != kStatusSuccess) out[0] = 0;
  return status;
}
