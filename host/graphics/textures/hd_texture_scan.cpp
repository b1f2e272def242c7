// The start-up scan of the HD folder: loose .kwt files and .kwp packs into the index.
#include "hd_texture_file.h"
#include "hd_texture_index.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "texture_hash.h"

// Fills the HD texture index from a listing of the HD folder. The start-up build goes through the
// list twice: first it opens the packs to add up their entries and size the array, then it appends
// loose files and pack tables, and finally it sorts. Both passes open packs through the same
// helper, which needs gHdFolder set beforehand. The later rescan takes loose files only and leaves
// the sorted part as it is. A pack name here needs at least one character before its extension.
static int IsPackName(const char* name) {
  uint32_t length = StrLength(name);
  return length >= 5 && StrCompare(name + length - 4, ".kwp") == 0;
}

// A pack the index may use: a name that fits its slot and that the reader will open again.
static int PackNameUsable(const char* name) {
  return IsPackName(name) && StrLength(name) < kHdPackNameSize && HdPackNameAcceptable(name);
}

struct OpenPack {
  HostFile* file;
  uint32_t count;
  uint32_t tableFits;  // the file holds the whole entry table
};

// Opens a pack and reads its header; 0 when it cannot be opened or its header is not valid.
static int OpenPackFile(const char* name, OpenPack* pack) {
  char path[(uint32_t)kHostPathBufferChars + kHdPackNameSize];
  StrFormat(path, sizeof(path), "%s/%s", gHdFolder, name);
  *pack = {};
  if (FileOpen(path, kFileAccessRead, kFileOpenExisting, &pack->file) != kFileOk) return 0;
  uint8_t header[kHdPackHeaderBytes];
  uint32_t bytesRead = 0;
  // A failed read is treated as no bytes, so the header check refuses it.
  if (FileReadAt(pack->file, header, sizeof(header), 0, &bytesRead) != kFileOk) bytesRead = 0;
  if (!HdPackHeaderValid(header, bytesRead, &pack->count)) {
    FileClose(pack->file);
    return 0;
  }
  // Computed in 64 bits. A pack of 3 entries needs 8 + 3 * 20 = 68 bytes. A file that is too short
  // still opens, and each caller decides what that means.
  pack->tableFits = FileSize(pack->file) >= kHdPackHeaderBytes + (uint64_t)pack->count * kHdPackEntryBytes;
  // The file stays open for the caller to close; on failure there is nothing left to close.
  return 1;
}

// With hd_textures = 0: only whether anything would be used.
static void NoteUnusedHdTextures(const FolderEntry* list, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    if (list[i].isFolder) continue;
    int found = IsHdTextureFileName(list[i].name);
    OpenPack pack;
    // A loose file counts by its name alone, while a pack has to be opened to see whether it lists
    // at least one texture.
    if (!found && IsPackName(list[i].name) && OpenPackFile(list[i].name, &pack)) {
      found = pack.count >= 1;
      FileClose(pack.file);
    }
    if (found) {
      gHdTextureIndex.present = 1;
      LogMessage(kLogInfo, "render: HD textures are in Game Data/PC/textures (not used: hd_textures = 0)");
      return;
    }
  }
}

// Registers a pack and adds its entries; 0 when the index is full.
static int AddPack(const char* name) {
  OpenPack pack;
  // A pack that cannot be used is passed over with 1, since 0 would end the whole scan as if the
  // index were full.
  if (!OpenPackFile(name, &pack)) return 1;
  int room = 1;
  // The header check keeps the count below 100,000, so this stays under 2,000,000 bytes.
  uint32_t tableBytes = pack.count * kHdPackEntryBytes;
  uint8_t* table = pack.tableFits ? (uint8_t*)PageAlloc(tableBytes) : nullptr;
  uint32_t bytesRead = 0;
  if (table != nullptr && FileReadAt(pack.file, table, tableBytes, kHdPackHeaderBytes, &bytesRead) == kFileOk &&
      bytesRead == tableBytes) {
    // A slot is taken only once the whole table has been read, so an unreadable pack uses none up.
    // Entries refer to their pack by this number, so slots must not be reordered afterwards.
    uint32_t slot = gHdPackCount++;
    StrCopyBounded(gHdPackNames[slot], name, kHdPackNameSize);
    room = AppendHdPackEntries(&gHdTextureIndex, table, pack.count, slot);
  }
  PageFree(table, tableBytes);
  FileClose(pack.file);
  return room;
}

void BuildHdTextureIndex(const char* dataFolder, int32_t hdTextures, int graphicsCardChosen) {
  // Set before any pack is opened, because the paths of packs and of later texture reads are built
  // from it.
  StrFormat(gHdFolder, sizeof(gHdFolder), "%s/textures", dataFolder);
  gHdTextureIndex = {};
  gHdPackCount = 0;
  FolderEntry* list = nullptr;
  uint32_t listed = 0;
  ListFolder(gHdFolder, &list, &listed);
  if (hdTextures == 0) {
    NoteUnusedHdTextures(list, listed);
    FreeFolderList(list, listed);
    // The index keeps no array and a count of 0, so lookups find nothing.
    return;
  }

  // Only packs whose table is really there count, and no more than can be registered: a damaged
  // header must not reserve memory.
  uint32_t packEntries = 0;
  uint32_t packsCounted = 0;
  for (uint32_t i = 0; i < listed && packsCounted < kHdPackLimit; i++) {
    OpenPack pack;
    if (list[i].isFolder || !PackNameUsable(list[i].name) || !OpenPackFile(list[i].name, &pack)) continue;
    if (pack.tableFits) {
      // With at most 64 packs of fewer than 100,000 entries, the sum and its size at 56 bytes an
      // entry fit in 32 bits.
      packEntries += pack.count;
      packsCounted++;
    }
    FileClose(pack.file);
  }
  uint32_t capacity = packEntries + kHdIndexSpare;
  HdTextureEntry* entries = (HdTextureEntry*)PageAlloc(capacity * (uint32_t)sizeof(HdTextureEntry));
  if (entries == nullptr) {
    LogMessage(kLogWarning, "render: no memory for the HD texture index (%u entries); HD textures are off", capacity);
    FreeFolderList(list, listed);
    return;
  }
  BeginHdTextureIndex(&gHdTextureIndex, entries, capacity);

  int room = 1;
  // Once the index is full the loop ends, and what was added until then is kept and sorted.
  for (uint32_t i = 0; i < listed && room; i++) {
    const char* name = list[i].name;
    TextureName texture;
    if (list[i].isFolder) continue;
    if (ParseTextureName(name, ".kwt", 1, &texture)) {
      // Offset and size stay 0 for a loose file; ReadHdTexture takes its size from the file
      // itself.
      room = AppendHdEntry(&gHdTextureIndex, texture.width, texture.height, texture.contentHash, kHdNoPack, 0, 0);
    } else if (gHdPackCount < kHdPackLimit && PackNameUsable(name)) {
      room = AddPack(name);
    }
  }
  FreeFolderList(list, listed);
  // Loose files and pack entries compete on equal terms: of two with the same key, the one reached
  // first in the listing stays.
  FinishHdTextureIndex(&gHdTextureIndex);

  gHdTextureIndex.present = gHdTextureIndex.count != 0;
  if (gHdTextureIndex.present) {
    LogMessage(kLogInfo,
               "render: %u HD textures (Game Data/PC/textures)%s",
               gHdTextureIndex.count,
               graphicsCardChosen ? "" : " - used by the graphics card renderer only");
  }
}

int32_t RescanHdTextureFolder(HdTextureIndex* index, const char* folder) {
  // An index has no array when HD textures were off at start-up or memory for it ran out. Both
  // counts start at 0, so everything added below lies past the sorted part.
  if (index->entries == nullptr) {
    HdTextureEntry* entries = (HdTextureEntry*)PageAlloc(kHdIndexSpare * (uint32_t)sizeof(HdTextureEntry));
    if (entries == nullptr) return -1;
    index->entries = entries;
    index->capacity = kHdIndexSpare;
    index->count = 0;
    index->sortedCount = 0;
  }
  FolderEntry* list = nullptr;
  uint32_t listed = 0;
  if (ListFolder(folder, &list, &listed) != 0) {
    FreeFolderList(list, listed);
    return -1;
  }
  int32_t added = 0;
  for (uint32_t i = 0; i < listed && index->count < index->capacity; i++) {
    TextureName texture;
    if (list[i].isFolder || !IsHdTextureFileName(list[i].name)) continue;
    if (!ParseTextureName(list[i].name, ".kwt", 1, &texture)) continue;
    // The lookup also covers entries added earlier in this loop, so two names with the same key
    // give one entry.
    if (FindHdTexture(index, texture.width, texture.height, texture.contentHash) >= 0) continue;
    // sortedCount is left alone: the binary search stays valid and existing entries keep their
    // positions.
    HdTextureEntry& entry = index->entries[index->count++];
    entry = {};
    entry.gameWidth = texture.width;
    entry.gameHeight = texture.height;
    entry.contentHash = texture.contentHash;
    entry.packIndex = kHdNoPack;
    added++;
  }
  FreeFolderList(list, listed);
  return added;
}
