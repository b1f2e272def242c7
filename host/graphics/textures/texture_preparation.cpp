// Texture preparation: a texture is decoded again only when its sampled content key or its content
// version moved (or, for a palette texture, when no copy for its palette is kept), so a frame that
// draws a texture a thousand times decodes it once. The texture list and the records belong to the
// game's thread.
#include "texture_preparation.h"

#include "game/game_addresses.h"
#include "graphics/d3d9/gpu_device.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/draw_state.h"
#include "graphics/frame_recording.h"
#include "graphics/guest_memory.h"
#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/render_commands.h"
#include "hd_texture_index.h"
#include "runtime/host_options.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "texture_decoding.h"
#include "texture_hash.h"

// The two key bases share one field, highDetailKey, where 0 means no picture: sharper picture 0
// becomes 1 and HD entry 0 becomes 0x10001, so sharper indexes must stay below 0x10000 for the
// ranges not to meet.
enum : uint32_t {
  kSharperKeyBase = 1,
  kHdKeyBase = 0x10001,
  kFnvBasis = 0x811C9DC5,
  kFnvPrime = 16777619,
  kNoPaletteHash = 0x9E3779B9,
  kPaletteCopies = 4,
  kPaletteHashedEntries = 256,
  kWindscreenWidth = 64,
};

// ---- Keys ----

uint32_t SampledContentKey(const uint8_t* storage, uint32_t size) {
  // At least one whole word is needed, or words - 1 below would wrap.
  if (size < 4) return 0;
  uint32_t words = size / 4;
  // The step counts words while the size counts bytes: 4096 bytes are 1024 words read at step 4,
  // so 256 samples. A change that falls between the samples leaves the key as it was, which is why
  // PrepareTexture compares the content version too.
  uint32_t step = size >= 1024 ? size / 1024 : 1;
  const uint32_t* word = (const uint32_t*)storage;
  uint32_t hash = kFnvBasis;
  for (uint32_t i = 0; i < words; i += step) hash = (hash ^ word[i]) * kFnvPrime;
  return (hash ^ word[words - 1]) * kFnvPrime;
}

uint32_t PaletteHash(const HostResource* palette) {
  if (palette == nullptr || palette->storage == 0) return kNoPaletteHash;
  uint32_t entries = palette->storageSize / 4;
  if (entries > kPaletteHashedEntries) entries = kPaletteHashedEntries;
  const uint32_t* entry = AtAddress<const uint32_t>(palette->storage);
  uint32_t hash = kFnvBasis;
  for (uint32_t i = 0; i < entries; i++) hash = (hash ^ entry[i]) * kFnvPrime;
  // Bit 0 keeps the result from being 0, the value that marks an empty copy in preparedPalettes.
  return hash | 1;
}

// Samples the storage at most once per frame and version, however often the texture is drawn.
// Storage rewritten within a frame without a new version is therefore seen only in a later frame.
static uint32_t ContentKey(HostResource* texture) {
  // One is added so that frame number 0 does not match a contentKeyFrame of 0.
  uint32_t frame = CurrentFrameNumber() + 1;
  uint32_t version = texture->contentVersion.load(std::memory_order_relaxed);
  if (texture->contentKeyFrame != frame || texture->contentKeyVersion != version) {
    texture->contentKey = SampledContentKey(AtAddress<const uint8_t>(texture->storage), texture->storageSize);
    texture->contentKeyFrame = frame;
    texture->contentKeyVersion = version;
  }
  return texture->contentKey;
}

// ---- The host's pictures ----

// Each picture's line comes the first time it is used.
static uint32_t gSubstitutesLogged;
// One bit per sharper picture, rounded up to whole words: a limit of 33 takes two.
static uint32_t gSharperLogged[(kSharperPictureLimit + 31) / 32];

// The index of the first row with this size and hash, or -1. Rows without pixels are passed over,
// so a picture that is not there cannot be chosen.
static int32_t FindPicture(const SharperPicture* table, uint32_t count, uint32_t width, uint32_t height,
                           uint32_t hash) {
  for (uint32_t i = 0; i < count; i++) {
    if (table[i].width == width && table[i].height == height && table[i].contentHash == hash &&
        table[i].picture.pixels != nullptr) {
      return (int32_t)i;
    }
  }
  return -1;
}

// Works on the first width x height texels, which is the first face of a cube texture, and may
// overwrite them in place. The lookups run in order: substitute, sharper picture, HD texture.
uint32_t MatchHostPictures(HostResource* texture, uint32_t* pixels) {
  uint32_t width = texture->width;
  uint32_t height = texture->height;
  // Cleared before the first return, so a key from earlier content cannot outlive it.
  texture->highDetailKey = 0;
  if (pixels == nullptr || width == 0 || height == 0) return 0;
  uint32_t hash = TextureContentHash(width, pixels, height);
  // Kept apart because hash may change to the substitute's below, while classification and dump
  // names go by the game's own picture.
  uint32_t named = hash;
  int32_t substitute = FindPicture(gSubstitutePictures, gSubstitutePictureCount, width, height, hash);
  if (substitute >= 0) {
    const HostPicture& picture = gSubstitutePictures[substitute].picture;
    // The copy fills the texture's own rows, so a substitute of another size is passed over and
    // the hash stays the game's.
    if (picture.width == width && picture.height == height) {
      // Host pictures keep their bottom row first, decoded textures their top row.
      for (uint32_t row = 0; row < height; row++) {
        MemCopy(pixels + (size_t)row * width, picture.pixels + (size_t)(height - 1 - row) * width, width * 4);
      }
      if ((gSubstitutesLogged & (1u << substitute)) == 0) {
        gSubstitutesLogged |= 1u << substitute;
        LogMessage(kLogInfo, "render: picture %ux%u_%08x replaced", width, height, hash);
      }
      // The substitute's _hi copy is keyed by the substitute's own hash, as the loader took it.
      hash = TextureContentHash(width, picture.pixels, height);
    }
  }
  // A sharper picture wins over an HD texture of the same name, as the function returns before the
  // index is asked.
  int32_t sharper = FindPicture(gSharperPictures, gSharperPictureCount, width, height, hash);
  if (sharper >= 0) {
    uint32_t& word = gSharperLogged[sharper / 32];
    if ((word & (1u << (sharper % 32))) == 0) {
      word |= 1u << (sharper % 32);
      LogMessage(kLogInfo, "render: sharper picture %ux%u_%08x in use", width, height, hash);
    }
    texture->highDetailKey = kSharperKeyBase + (uint32_t)sharper;
    return named;
  }
  if (gHdTextureIndex.entries == nullptr) return named;
  int32_t entry = FindHdTexture(&gHdTextureIndex, width, height, hash);
  if (entry >= 0) texture->highDetailKey = kHdKeyBase + (uint32_t)entry;
  return named;
}

// ---- Classification ----
//
// Which game textures are the prompt buttons, the title pictures and the windscreens is settled by
// the game's own pictures; until they are known the tables hold only their end rows, and every
// texture classifies as none.

struct TexturePictureRow {
  uint32_t width, height, contentHash;
  uint32_t value;  // prompt index 1 to 12, or title kind
};
static constexpr TexturePictureRow kPromptPictureRows[] = {{0, 0, 0, 0}};
static constexpr TexturePictureRow kTitlePictureRows[] = {{0, 0, 0, 0}};
static constexpr TexturePictureRow kWindscreenRows[] = {{0, 0, 0, 0}};

// Stops at the row of width 0, so each table must end with one. 0 also means no match, so a real
// row needs a value other than 0.
static uint32_t LookUpPicture(const TexturePictureRow* rows, uint32_t width, uint32_t height, uint32_t hash) {
  for (const TexturePictureRow* row = rows; row->width != 0; row++) {
    if (row->width == width && row->height == height && row->contentHash == hash) return row->value;
  }
  return 0;
}

enum : uint32_t { kWindscreensLogged = 8 };
// Hashes already logged, so a windscreen decoded again adds no second line; once eight are held,
// further ones go unlogged.
static uint32_t gWindscreensLogged[kWindscreensLogged];
static uint32_t gWindscreenLogCount;

// Expects the hash of the game's picture, not of a substitute. Both fields are written on each
// call, so a texture with new content loses its old class.
static void ClassifyTexture(HostResource* texture, uint32_t hash) {
  texture->promptIndex = LookUpPicture(kPromptPictureRows, texture->width, texture->height, hash);
  texture->titleKind = LookUpPicture(kTitlePictureRows, texture->width, texture->height, hash);
  if (texture->width != kWindscreenWidth ||
      LookUpPicture(kWindscreenRows, kWindscreenWidth, texture->height, hash) == 0) {
    return;
  }
  for (uint32_t i = 0; i < gWindscreenLogCount; i++) {
    if (gWindscreensLogged[i] == hash) return;
  }
  if (gWindscreenLogCount == kWindscreensLogged) return;
  gWindscreensLogged[gWindscreenLogCount++] = hash;
  LogMessage(kLogInfo, "render: a windscreen texture (64x%u_%08x)", texture->height, hash);
}

// ---- The dump ----

// The hashes already written: open addressing, grown by doubling; 0 marks an empty slot and stands
// apart for the hash 0 itself.
struct DumpedHashes {
  uint32_t* slots;
  // 0 or a power of two, since the probes wrap with capacity - 1 as a mask.
  uint32_t capacity;
  uint32_t count;
  uint32_t zeroSeen;
  uint64_t listEnd;  // where textures.txt ends; 0xFFFFFFFFFFFFFFFF before it was opened
  uint32_t folderMade;
};
static DumpedHashes gDumped = {nullptr, 0, 0, 0, ~0ull, 0};

// Linear probing from a multiplicative hash. The hash must be neither 0 nor already in the table,
// and one slot must be empty or the search would not end.
static void InsertHash(uint32_t* slots, uint32_t capacity, uint32_t hash) {
  uint32_t i = (hash * 2654435761u) & (capacity - 1);
  while (slots[i] != 0) i = (i + 1) & (capacity - 1);
  slots[i] = hash;
}

// 1 the first time a hash is seen.
static int FirstTimeDumped(uint32_t hash) {
  if (hash == 0) {
    if (gDumped.zeroSeen) return 0;
    gDumped.zeroSeen = 1;
    return 1;
  }
  if (gDumped.capacity != 0) {
    // Follows the same path as InsertHash, so an empty slot proves the hash absent. The table is
    // at most half full, so such a slot exists.
    for (uint32_t i = (hash * 2654435761u) & (gDumped.capacity - 1); gDumped.slots[i] != 0;
         i = (i + 1) & (gDumped.capacity - 1)) {
      if (gDumped.slots[i] == hash) return 0;
    }
  }
  // Keeps the table at most half full: with 1024 slots the 513th hash gives 1026 and doubles it.
  if ((gDumped.count + 1) * 2 > gDumped.capacity) {
    uint32_t capacity = gDumped.capacity == 0 ? 1024 : gDumped.capacity * 2;
    // Nothing clears the slots here, so the table counts on PageAlloc returning zeroed pages.
    uint32_t* slots = (uint32_t*)PageAlloc(capacity * 4);
    // The hash is not recorded in this case, so a later decode of the texture tries again.
    if (slots == nullptr) return 0;
    for (uint32_t i = 0; i < gDumped.capacity; i++) {
      // Each hash is placed anew, because the wider mask gives it another home slot.
      if (gDumped.slots[i] != 0) InsertHash(slots, capacity, gDumped.slots[i]);
    }
    if (gDumped.slots != nullptr) PageFree(gDumped.slots, gDumped.capacity * 4);
    gDumped.slots = slots;
    gDumped.capacity = capacity;
  }
  InsertHash(gDumped.slots, gDumped.capacity, hash);
  gDumped.count++;
  return 1;
}

// Replaces a file of the same name. The body goes directly behind the header, and a file that
// cannot be opened is passed over without a message.
static void WriteWhole(const char* path, const void* header, uint32_t headerSize, const void* body, uint32_t bodySize) {
  HostFile* file = nullptr;
  if (FileOpen(path, kFileAccessWrite, kFileCreateAlways, &file) != kFileOk) return;
  uint32_t written = 0;
  FileWriteAt(file, header, headerSize, 0, &written);
  FileWriteAt(file, body, bodySize, headerSize, &written);
  FileClose(file);
}

void WriteTextureTga(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height) {
  // Uncompressed true colour, 32 bits, 8 of them alpha, rows from the top (descriptor 0x28), so that
  // the rows go out in the picture's own order and every reader shows it upright.
  uint8_t header[18] = {};
  header[2] = 2;
  // Sizes are two bytes, low byte first: 640 is 0x280 and goes out as 0x80, 0x02. Only values up
  // to 65535 fit, which DumpTexture checks before it calls.
  header[12] = (uint8_t)width;
  header[13] = (uint8_t)(width >> 8);
  header[14] = (uint8_t)height;
  header[15] = (uint8_t)(height >> 8);
  header[16] = 32;
  header[17] = 0x28;
  // An ARGB word lies in little-endian memory as blue, green, red, alpha, the order TGA stores, so
  // the pixels need no conversion.
  WriteWhole(path, header, sizeof(header), pixels, width * height * 4);
}

static void DumpTexture(const HostResource* texture, const uint32_t* pixels, uint32_t hash) {
  const char* folder = gHostOptions.dumpTexturesFolder;
  if (folder == nullptr || texture->width > 0xFFFF || texture->height > 0xFFFF) return;
  // The hash counts as seen before anything is written, so a failed write is not tried again in
  // this run.
  if (!FirstTimeDumped(hash)) return;
  if (!gDumped.folderMade) {
    MakeFolder(folder);
    gDumped.folderMade = 1;
  }
  // The longest name added, "/65535x65535_" with eight hex digits and ".tga", is 25 characters, so
  // 40 leave room for it and the final zero.
  char path[kHostPathBufferChars + 40];
  StrFormat(path, sizeof(path), "%s/%ux%u_%08x.tga", folder, texture->width, texture->height, hash);
  WriteTextureTga(path, pixels, texture->width, texture->height);

  StrFormat(path, sizeof(path), "%s/textures.txt", folder);
  HostFile* list = nullptr;
  if (FileOpen(path, kFileAccessWrite, kFileOpenAlways, &list) != kFileOk) return;
  // Measured once, on the first open, so lines from earlier runs stay and new ones follow them.
  if (gDumped.listEnd == ~0ull) gDumped.listEnd = FileSize(list);
  char line[96];
  uint32_t length = StrFormat(line,
                              sizeof(line),
                              "%ux%u_%08x state %x levels %u fmt %x\n",
                              texture->width,
                              texture->height,
                              hash,
                              GuestWord(GAME_STATE_WORD),
                              texture->levels,
                              texture->format);
  uint32_t written = 0;
  // Moves on by the bytes really written; after a failure the next line takes the same place.
  if (FileWriteAt(list, line, length, gDumped.listEnd, &written) == kFileOk) gDumped.listEnd += written;
  FileClose(list);
}

// ---- Preparation ----

static uint32_t* PaletteCopy(HostResource* texture, uint32_t paletteHash, uint32_t bytes, int* fresh) {
  // One counter for all textures; only the order of the stamps within a texture matters.
  static uint32_t stamp;
  // With four filled copies last used at 7, 3, 9 and 5, the loop settles on slot 1.
  uint32_t slot = 0;
  for (uint32_t i = 0; i < kPaletteCopies; i++) {
    if (texture->preparedPalettes[i] == paletteHash && texture->preparedPictures[i] != 0) {
      texture->preparedLastUse[i] = ++stamp;
      *fresh = 0;
      return AtAddress<uint32_t>(texture->preparedPictures[i]);
    }
    // An empty copy first, else the least recently used.
    if (texture->preparedPalettes[slot] != 0 &&
        (texture->preparedPalettes[i] == 0 || texture->preparedLastUse[i] < texture->preparedLastUse[slot])) {
      slot = i;
    }
  }
  // A slot that was dropped or gave way keeps its pages, and the new decode goes over them. They
  // are not sized again, so bytes must not grow while the slot holds a picture.
  if (texture->preparedPictures[slot] == 0) {
    void* picture = PageAlloc(bytes);
    if (picture == nullptr) return nullptr;
    texture->preparedPictures[slot] = AddressOf(picture);
  }
  // The slot claims the palette before its pixels exist, so a caller that gets fresh = 1 must
  // decode into it.
  texture->preparedPalettes[slot] = paletteHash;
  texture->preparedLastUse[slot] = ++stamp;
  *fresh = 1;
  return AtAddress<uint32_t>(texture->preparedPictures[slot]);
}

// Finds or makes the buffer, then decodes, matches host pictures, classifies and dumps in that
// order, since each step uses the pixels or the hash of the one before. Returns null when a buffer
// cannot be allocated.
uint32_t* PrepareTexture(HostResource* texture, HostResource* palette, uint32_t* key) {
  uint32_t contentKey = ContentKey(texture);
  // Read once before decoding and stored afterwards: a version that moves during the decode
  // differs from preparedVersion and brings another decode on the next call.
  uint32_t version = texture->contentVersion.load(std::memory_order_relaxed);
  *key = contentKey;
  uint32_t faces = texture->faces == 0 ? 1 : texture->faces;
  // Multiplied in 64 bits, as 32768 x 32768 texels already need 2^32 bytes, one more than the
  // 32-bit sizes hold.
  uint64_t bytes = (uint64_t)texture->width * texture->height * 4 * faces;
  if (bytes == 0 || bytes > 0xFFFFFFFFu) return AtAddress<uint32_t>(texture->decodedPicture);

  // A new content drops every decode made of the old one.
  if (!texture->prepared || texture->preparedKey != contentKey || texture->preparedVersion != version) {
    // Only the marks go; the pages stay for PaletteCopy to fill again.
    for (uint32_t& paletteHash : texture->preparedPalettes) paletteHash = 0;
    texture->prepared = 0;
  }
  bool paletted = texture->format == 11;
  uint32_t* pixels;
  if (paletted) {
    int fresh = 0;
    pixels = PaletteCopy(texture, PaletteHash(palette), (uint32_t)bytes, &fresh);
    if (pixels == nullptr) return nullptr;
    if (!fresh && texture->prepared) return pixels;
    texture->decodedSize = (uint32_t)bytes;
  } else {
    if (texture->prepared && texture->decodedPicture != 0) return AtAddress<uint32_t>(texture->decodedPicture);
    // A buffer that is large enough is used again, so its address changes only when the picture
    // outgrows it.
    if (texture->decodedPicture == 0 || texture->decodedSize < bytes) {
      if (texture->decodedPicture != 0) FreeGuestMemory(AtAddress<void>(texture->decodedPicture), texture->decodedSize);
      void* picture = PageAlloc((uint32_t)bytes);
      if (picture == nullptr) return nullptr;
      texture->decodedPicture = AddressOf(picture);
      texture->decodedSize = (uint32_t)bytes;
    }
    pixels = AtAddress<uint32_t>(texture->decodedPicture);
  }

  DecodeTextureLevel(texture, 0, pixels, palette);
  CountTextureDecode();
  uint32_t hash = MatchHostPictures(texture, pixels);
  ClassifyTexture(texture, hash);
  DumpTexture(texture, pixels, hash);
  // Marked only after the decode, so an earlier return for lack of memory leaves the texture to be
  // prepared on the next call.
  texture->preparedKey = contentKey;
  texture->preparedVersion = version;
  texture->prepared = 1;
  return pixels;
}

// True once a palette picture was allocated, even if its content has since been dropped.
static bool PreparedCopyInUse(const HostResource* texture) {
  for (uint32_t picture : texture->preparedPictures) {
    if (picture != 0) return true;
  }
  return false;
}

void PrepareLoadedTextures(HostResource* const* list, uint32_t count) {
  uint64_t start = HostClockNow();
  uint32_t prepared = 0;
  uint64_t total = 0;
  TextureStage* stages = nullptr;
  uint32_t capacity = 0;
  for (uint32_t i = 0; i < count; i++) {
    HostResource* texture = list[i];
    // Format 11 is left out because its colours depend on a palette that is known only when the
    // texture is drawn.
    if (texture == nullptr || texture->tag != kResourceTag || texture->storage == 0 || texture->format == 11 ||
        PreparedCopyInUse(texture)) {
      continue;
    }
    if (prepared == capacity) {
      uint32_t grown = capacity == 0 ? 256 : capacity * 2;
      auto* more = (TextureStage*)PageAlloc(grown * (uint32_t)sizeof(TextureStage));
      // Without memory for a longer array the loop ends, and the textures prepared so far are
      // still uploaded and logged.
      if (more == nullptr) break;
      if (stages != nullptr) {
        MemCopy(more, stages, prepared * (uint32_t)sizeof(TextureStage));
        PageFree(stages, capacity * (uint32_t)sizeof(TextureStage));
      }
      stages = more;
      capacity = grown;
    }
    TextureStage& stage = stages[prepared];
    stage = {};
    stage.texture = AddressOf(texture);
    stage.picture = AddressOf(PrepareTexture(texture, nullptr, &stage.key));
    stage.width = texture->width;
    stage.height = texture->height;
    stage.levels = texture->levels;
    stage.cube = texture->kind == kResourceCubeTexture;
    uint32_t faces = texture->faces == 0 ? 1 : texture->faces;
    // Counts 32-bit words of storage, whatever the format: 98304 bytes over 6 faces give 4096.
    stage.texelsPerFace = texture->storageSize / 4 / faces;
    total += texture->decodedSize;
    prepared++;
  }
  if (gGpuRendererActive != 0 && prepared != 0) {
    uint32_t payload = (uint32_t)sizeof(CmdUploadTexturesHeader) + prepared * (uint32_t)sizeof(TextureStage);
    auto* header = (CmdUploadTexturesHeader*)AppendRenderCommand(kCmdUploadTextures, payload);
    if (header != nullptr) {
      header->count = prepared;
      // The stages follow the header directly and are copied into the command, so the array can be
      // freed below.
      MemCopy(header + 1, stages, prepared * (uint32_t)sizeof(TextureStage));
    }
  }
  if (stages != nullptr) PageFree(stages, capacity * (uint32_t)sizeof(TextureStage));
  // Dividing by 10000 takes the clock in steps of 100 ns: 25000 steps are 2.5 ms.
  double ms = (double)(HostClockNow() - start) / 10000.0;
  LogMessage(kLogInfo,
             "render: prepared %u textures (%.1f MB) after loading, %.1f ms",
             prepared,
             (double)total / 1048576.0,
             ms);
}
