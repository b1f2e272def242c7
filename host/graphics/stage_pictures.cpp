/*
 * Points a texture stage at host pictures that replace its own picture or add a larger version of
 * it. Prompts are tried first, then title pictures, and a separate high-detail picture is looked
 * for only when no title took the stage. The choice rests on fields of the texture resource and on
 * shared globals such as the prompt style and the title selectors, which are read here without a
 * lock.
 */
#include "stage_pictures.h"

#include "game/game_addresses.h"
#include "graphics/d3d9/gpu_device.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/textures/hd_texture_file.h"
#include "graphics/textures/hd_texture_index.h"
#include "guest_memory.h"
#include "host_address.h"
#include "host_resource.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/settings.h"

// Separate bases keep the stage keys of the different picture sets apart. kHdKeyBase is not a
// stage key: it marks where HD entries begin among the textures' highDetailKey values.
enum : uint32_t {
  kPromptKeyBase = 0x40000000,
  kTitleKindKeyBase = 0x46000000,
  kTitleSecondSelectorKeyBase = 0x47000000,
  kTitleSelectorKeyBase = 0x48000000,
  kHdKeyBase = 0x10001,
};

static uint32_t gTitleKindsLogged;  // bit k for title kind k

// Returns 0 with the stage untouched when the plain picture is absent or differs in size from the
// texture, since the stage's own width and height are not adjusted. Without a larger picture the
// highDetail fields keep their values.
static int UsePicturePair(TextureStage* stage, const HostPicturePair& pair, const HostResource* texture, uint32_t key) {
  if (pair.plain.pixels == nullptr || pair.plain.width != texture->width || pair.plain.height != texture->height) {
    return 0;
  }
  stage->picture = AddressOf(pair.plain.pixels);
  stage->key = key;
  if (pair.hi.pixels != nullptr) {
    stage->highDetail = AddressOf(pair.hi.pixels);
    stage->highDetailWidth = pair.hi.width;
    stage->highDetailHeight = pair.hi.height;
  }
  return 1;
}

static void SubstitutePrompt(TextureStage* stage, const HostResource* texture) {
  uint32_t index = texture->promptIndex;
  if (gPromptPicturesPresent == 0 || index == 0 || index > kPromptButtons * 3) return;
  int32_t style = PromptStyleInForce();
  if (style < 0) return;
  // Indexes count from 1, three variants to a button: index 8 is button 2, variant 1.
  uint32_t button = (index - 1) / 3;
  uint32_t variant = (index - 1) % 3;
  HostPicturePair pair = {gPromptPictureSet[PromptPictureIndex(style, button, variant, 0)],
                          gPromptPictureSet[PromptPictureIndex(style, button, variant, 1)]};
  // Style 1 with index 8 adds 20 to the base. The result is not used, so the title and high-detail
  // steps still run after a prompt.
  UsePicturePair(stage, pair, texture, kPromptKeyBase + 12 * (uint32_t)style + index);
}

// Returns 1 when a title picture took the stage's place.
static int SubstituteTitle(TextureStage* stage, const HostResource* texture) {
  uint32_t kind = texture->titleKind;
  if (kind == 0) return 0;
  bool kind3 = false;
  if (kind == 3) {
    // Noted even if no picture is substituted below.
    gLastKind3TitleFrame = CurrentFrameNumber();
    kind3 = true;
  }
  // Changed before the log and the lookups, so both see kind 10.
  if (kind == 2 && GuestWord(GAME_MODE_WORD) == 4) kind = 10;
  // The range check keeps the shift within the 32-bit mask; each kind is logged once.
  if (kind >= 1 && kind <= 31 && (gTitleKindsLogged & (1u << kind)) == 0) {
    gTitleKindsLogged |= 1u << kind;
    LogMessage(kLogInfo, "render: title picture %u seen", kind);
  }
  uint32_t selector = gTitleMenuSelector;
  uint32_t second = gTitleSecondSelector;
  // A selector outside 1 to 3 falls through to the picture by kind. Once a selector picture is
  // chosen, a size mismatch returns 0 without trying that fallback.
  if (kind == 1 && selector >= 1 && selector <= 3) {
    return UsePicturePair(stage, gTitlePicturesBySelector[selector - 1], texture, kTitleSelectorKeyBase + selector);
  }
  if (kind3 && second >= 1 && second <= 4) {
    return UsePicturePair(
        stage, gTitlePicturesBySecondSelector[second - 1], texture, kTitleSecondSelectorKeyBase + second);
  }
  // This table is indexed by the kind itself, unlike the selector tables, which subtract 1.
  if (kind >= 1 && kind <= 10) {
    return UsePicturePair(stage, gTitlePicturesByKind[kind], texture, kTitleKindKeyBase + kind);
  }
  return 0;
}

static void UseHdEntry(TextureStage* stage, HdTextureEntry* entry) {
  entry->lastUsedFrame = CurrentFrameNumber();
  stage->highDetail = entry->data;
  stage->highDetailWidth = entry->hdWidth;
  stage->highDetailHeight = entry->hdHeight;
  stage->highDetailKind = entry->format;
  stage->highDetailLevels = entry->levels;
}

static void SubstituteHighDetail(TextureStage* stage, const HostResource* texture) {
  uint32_t key = texture->highDetailKey;
  HdTextureIndex& index = gHdTextureIndex;
  bool hdAllowed = gGpuRendererActive != 0 || gHostOptions.testHd != 0;
  // Testing the base first keeps the subtraction from wrapping; key 0x10003 names entry 2. A
  // larger picture already set by a prompt is left alone.
  if (key >= kHdKeyBase && key - kHdKeyBase < index.count && stage->highDetail == 0 && hdAllowed) {
    HdTextureEntry* entry = &index.entries[key - kHdKeyBase];
    // Data of 0 means not loaded, so the first use reads it, unless readFailed is set.
    if (entry->data != 0) {
      UseHdEntry(stage, entry);
    } else if (entry->readFailed == 0 && ReadHdTexture(entry)) {
      UseHdEntry(stage, entry);
    }
    return;
  }
  // These keys count from 1, so 0 means no sharper picture.
  if (key >= 1 && key <= gSharperPictureCount && stage->highDetail == 0) {
    const HostPicture& picture = gSharperPictures[key - 1].picture;
    if (picture.pixels == nullptr) return;
    stage->highDetail = AddressOf(picture.pixels);
    stage->highDetailWidth = picture.width;
    stage->highDetailHeight = picture.height;
    stage->highDetailKind = 0;
  }
}

void SubstituteStagePictures(TextureStage* stage, const HostResource* texture) {
  SubstitutePrompt(stage, texture);
  if (SubstituteTitle(stage, texture)) return;
  SubstituteHighDetail(stage, texture);
}
