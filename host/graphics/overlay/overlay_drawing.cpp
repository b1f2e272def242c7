/*
 * Turns host pictures and cached text lines into draw-state and triangle commands. The drawing
 * functions work in a 640 by 480 layout and end in RecordOverlayQuad, which scales to the target.
 * Each quad needs a slot, whose texture record the commands point to: text and Controls page
 * pictures take the next one from gOverlay, a prompt gets its slot from the caller, and the
 * pending picture has a fixed one. gOverlay.layoutMode is read when a quad is recorded, so it must
 * be set before the call.
 */
#include "overlay_drawing.h"

#include <string.h>

#include "game/game_addresses.h"
#include "graphics/d3d9/gpu_device.h"
#include "graphics/device_state.h"
#include "graphics/frame_recording.h"
#include "graphics/guest_memory.h"
#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics/vr/vr_bridge.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "text_lines.h"

OverlayState gOverlay = {kOverlayFirstPageSlot, 0, 1.0f};
PendingPicture gPendingPicture;

// The renderers keep the records' addresses in 32-bit fields: they live in page memory.
struct OverlaySlotCell {
  uint32_t words[4];
};
// Each slot has a texture record and a small cell whose address serves as the record's data
// address; the pixels are not copied here.
struct OverlaySlots {
  HostResource records[kOverlaySlotCount];
  OverlaySlotCell cells[kOverlaySlotCount];
};
static OverlaySlots* gOverlaySlots;

HostResource* OverlaySlotRecord(uint32_t slot) {
  if (slot >= kOverlaySlotCount) return nullptr;
  // Allocated on first use and kept. A failed allocation gives null and is tried again at the next
  // call.
  if (gOverlaySlots == nullptr) gOverlaySlots = (OverlaySlots*)PageAlloc(sizeof(OverlaySlots));
  return gOverlaySlots != nullptr ? &gOverlaySlots->records[slot] : nullptr;
}

enum : uint32_t {
  kFormatLinearA8R8G8B8 = 0x12,
  kAddressClamp = 3,
  kFilterLinear = 2,
  kOpModulate = 4,
  kArgDiffuse = 0,
  kArgTexture = 2,
  kCompareAlways = 0x207,
  kBlendSourceAlpha = 0x302,
  kBlendInverseSourceAlpha = 0x303,
  kBlendAdd = 0x8006,
  kColourWriteAll = 0x01010101,
  kOverlayAttributeCount = 12,
  kGameStateRaceFirst = 0x20,
  kGameStateRaceEnd = 0x2000,
};

static uint32_t FloatBits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  return bits;
}

static void FillVertex(ScreenVertex* vertex, float x, float y, float u, float v) {
  // Zeroed first because only some of the values are set below; u and v are in texels, not 0 to 1.
  MemFill(vertex, 0, sizeof(*vertex));
  float* f = vertex->values;
  f[0] = x;
  f[1] = y;
  f[3] = 1.0f;  // 1/w
  f[4] = f[5] = f[6] = f[7] = 1.0f;
  f[12] = u;
  f[13] = v;
  f[15] = 1.0f;
}

// The command holds addresses, not copies: the slot's record, the pixels and the target have to
// stay valid until the recorded commands have been drawn. Two quads waiting to be drawn must not
// share a slot, since the second would rewrite the record the first points to. Without a picture,
// target or record nothing is recorded.
void RecordOverlayQuad(uint32_t slot, HostResource* target, float x, float y, float width, float height,
                       const HostPicture* picture, const HostPicture* hi, uint32_t flags) {
  if (picture == nullptr || picture->pixels == nullptr || target == nullptr) return;
  HostResource* record = OverlaySlotRecord(slot);
  if (record == nullptr) return;

  uint32_t layout = gOverlay.layoutMode;
  if (gHostSettings.vr == kVrLook && VrLookViewActive()) {
    uint32_t state = GuestWord(GAME_STATE_WORD);
    if (state >= kGameStateRaceFirst && state < kGameStateRaceEnd) {
      // Scales the quad about the layout's centre, 320 by 240, while still in layout units. With
      // scaleX 0.5 and no shift, an x of 100 becomes (100 - 320) * 0.5 + 320 = 210 and a width of
      // 200 becomes 100.
      VrLookHud hud = VrLookHudScales();
      x = (x - 320.0f) * hud.scaleX + 320.0f + gHostSettings.vrUiShift * hud.scaleX;
      y = (y - 240.0f) * hud.scaleY + 240.0f;
      width *= hud.scaleX;
      height *= hud.scaleY;
      if (layout > kOverlayLayoutCentre) layout = kOverlayLayoutCentre;
    }
  }

  record->tag = kResourceTag;
  record->kind = kResourceTexture;
  record->width = picture->width;
  record->height = picture->height;
  record->levels = 1;
  record->format = kFormatLinearA8R8G8B8;
  record->storageSize = picture->width * picture->height * 4;
  record->dataAddress = AddressOf(&gOverlaySlots->cells[slot]);

  auto* command = (CmdDrawStatePayload*)AppendRenderCommand(kCmdDrawState, sizeof(CmdDrawStatePayload));
  // Everything not set below stays 0, including the viewport origin and the other texture stages.
  MemFill(command, 0, sizeof(*command));
  DrawState& state = command->state;
  TextureStage& stage = state.stages[0];
  stage.texture = AddressOf(record);
  stage.picture = AddressOf(picture->pixels);
  stage.width = picture->width;
  stage.height = picture->height;
  stage.levels = 1;
  stage.linear = 1;  // texel coordinates
  if (hi != nullptr && hi->pixels != nullptr) {
    stage.highDetail = AddressOf(hi->pixels);
    stage.highDetailWidth = hi->width;
    stage.highDetailHeight = hi->height;
  }
  stage.addressU = stage.addressV = kAddressClamp;
  stage.filtered = 1;
  stage.magFilter = stage.minFilter = kFilterLinear;
  stage.key = flags;
  stage.colourOp = stage.alphaOp = kOpModulate;
  stage.colourArg1 = stage.alphaArg1 = kArgTexture;
  stage.colourArg2 = stage.alphaArg2 = kArgDiffuse;
  stage.texelsPerFace = picture->width * picture->height;
  state.activeStages = 1;
  // Depth and alpha tests always pass, so the quad goes over what was drawn before it. Blending
  // weighs the picture by its alpha: a texel at alpha 0.25 gives a quarter picture and three
  // quarters target.
  state.depthFunction = kCompareAlways;
  state.blending = 1;
  state.sourceBlend = kBlendSourceAlpha;
  state.destinationBlend = kBlendInverseSourceAlpha;
  state.blendEquation = kBlendAdd;
  state.alphaFunction = kCompareAlways;
  state.colourWriteMask = kColourWriteAll;
  for (float& factor : state.textureFactor) factor = 1.0f;
  state.targetData = target->dataAddress;
  state.targetPitch = target->pitches[0];
  state.targetWidth = target->width;
  state.targetHeight = target->height;
  state.targetFormat = target->format;
  state.target = AddressOf(target);
  // No frame number travels in the state: the frame's own number goes with the recorded frame.
  state.widescreenSlot = FloatBits(WidescreenFactor(target));
  state.layoutSlot = layout;
  // The clip rectangle is the integer viewport rectangle: the whole target.
  state.viewportRect[2] = (int32_t)target->width;
  state.viewportRect[3] = (int32_t)target->height;
  state.viewport[2] = (float)target->width;
  state.viewport[3] = (float)target->height;
  state.viewportMinZ = 0.0f;
  state.viewportMaxZ = 1.0f;
  command->attributeCount = kOverlayAttributeCount;

  // From layout units to target pixels: on a 1280 by 960 target, x 100 and width 50 give left 200
  // and right 300.
  float scaleX = (float)target->width / 640.0f;
  float scaleY = (float)target->height / 480.0f;
  float left = x * scaleX;
  float top = y * scaleY;
  float right = left + width * scaleX;
  float bottom = top + height * scaleY;
  float u = (float)picture->width;
  float v = (float)picture->height;  // rows are stored bottom-up: the top samples the last row
  ScreenVertex corners[4];
  FillVertex(&corners[0], left, top, 0.0f, v);
  FillVertex(&corners[1], right, top, u, v);
  FillVertex(&corners[2], right, bottom, u, 0.0f);
  FillVertex(&corners[3], left, bottom, 0.0f, 0.0f);
  static const uint8_t kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const uint8_t* corner : kTriangles) {
    auto* triangle = (CmdTrianglePayload*)AppendRenderCommand(kCmdTriangle, sizeof(CmdTrianglePayload));
    for (uint32_t k = 0; k < 3; k++) triangle->vertices[k] = corners[corner[k]];
  }
}

// Just above 4:3 (1.333), so a 4:3 aspect does not count as wide.
static const float kWideAspectLeast = 1.34f;

// Gives the aspect to widen to, or 0 for no widening. The test option comes before the renderer
// check, so it works with either renderer; targets other than the back buffer always get 0.
float WidescreenFactor(const HostResource* target) {
  if (target == nullptr) return 0.0f;
  float value;
  if (gHostOptions.testWide != 0) {
    value = gHostOptions.testAspect > 0.0f ? gHostOptions.testAspect : 16.0f / 9.0f;
  } else if (gGpuRendererActive != 0) {
    value = gHostSettings.aspect;
  } else {
    return 0.0f;
  }
  if (value < kWideAspectLeast || target != gDevice.backBuffer) return 0.0f;
  if (gHostSettings.vr == kVrLook) {
    float headset = VrHeadsetWidescreenFactor();
    // The headset can only lower the value. With 1.78 chosen, a headset value of 1.5 gives 1.5,
    // 1.2 gives 0, and 2.0 or a negative one leaves 1.78.
    if (headset >= 0.0f && headset < value) value = headset > kWideAspectLeast ? headset : 0.0f;
  }
  return value;
}

// Hands out slots in rising order up to and including kOverlayLastPageSlot. After that it returns
// 0 and leaves *slot unset, so callers must check before they use it.
int TakeOverlayPageSlot(uint32_t* slot) {
  if (gOverlay.slotCounter > kOverlayLastPageSlot) return 0;
  *slot = gOverlay.slotCounter++;
  return 1;
}

void DrawTextCentered(const char* text, HostResource* target, float x, float y, uint32_t font) {
  int32_t line = CacheTextLine(text, font);
  uint32_t slot;
  // The line is cached first and the slot taken second, so text that cannot be cached uses up no
  // slot.
  if (line < 0 || !TakeOverlayPageSlot(&slot)) return;
  const TextLineSlot& cached = gTextLines.slots[line];
  float width = (float)cached.small.width * gOverlay.textScale;
  float height = (float)cached.small.height * gOverlay.textScale;
  RecordOverlayQuad(slot,
                    target,
                    x - width / 2.0f,
                    y - height / 2.0f,
                    width,
                    height,
                    &cached.small,
                    &cached.large,
                    (cached.key & 0xFFFFFF) | kOverlayFlagsTextLine);
}

// Centred only vertically: x is the left edge. The width handed back lets a caller place what
// comes next, and it is 0 when the index is out of range, the picture is missing or the slots have
// run out.
void DrawCachedPictureCentered(uint32_t index, HostResource* target, float x, float y, float* outWidth) {
  *outWidth = 0.0f;
  if (index >= kControlsPagePictureCount) return;
  const HostPicturePair& pair = gControlsPagePictures[index];
  uint32_t slot;
  if (pair.plain.pixels == nullptr || !TakeOverlayPageSlot(&slot)) return;
  float width = (float)pair.plain.width;
  float height = (float)pair.plain.height;
  RecordOverlayQuad(slot,
                    target,
                    x,
                    y - height / 2.0f,
                    width,
                    height,
                    &pair.plain,
                    pair.hi.pixels != nullptr ? &pair.hi : nullptr,
                    index + kOverlayFlagsControlsPicture);
  *outWidth = width;
}

// The glow picture of a normal-style prompt, or null when picture is none of the 16.
static const HostPicture* GlowOf(const HostPicture* picture, const HostPicture** glowHi) {
  if (picture == nullptr || picture->pixels == nullptr) return nullptr;
  for (uint32_t layout = 0; layout < kPromptLayouts; layout++) {
    for (uint32_t button = 0; button < kPromptButtons; button++) {
      const HostPicture& normal = gPromptPictureSet[PromptPictureIndex(layout, button, kPromptNormal, 0)];
      // Matches by address or by pixels, so a copy of the HostPicture is recognised too. The null
      // check at the top keeps an empty prompt entry from matching.
      if (picture != &normal && picture->pixels != normal.pixels) continue;
      *glowHi = &gPromptPictureSet[PromptPictureIndex(layout, button, kPromptGlow, 1)];
      return &gPromptPictureSet[PromptPictureIndex(layout, button, kPromptGlow, 0)];
    }
  }
  return nullptr;
}

// If picture is a normal-style prompt whose glow loaded, the glow is drawn in its place at the
// same scale and centre. A normal picture 64 wide drawn at 32, with a glow 96 wide, gives 96 * 32
// / 64 = 48, starting 8 units further left. Otherwise picture is drawn in the given box.
void DrawPromptPictureFitted(uint32_t slot, HostResource* target, float x, float y, float width, float height,
                             const HostPicture* picture, const HostPicture* hi, uint32_t flags) {
  const HostPicture* glowHi = nullptr;
  const HostPicture* glow = GlowOf(picture, &glowHi);
  if (glow != nullptr && glow->pixels != nullptr && picture->width != 0 && picture->height != 0) {
    float fittedWidth = (float)glow->width * width / (float)picture->width;
    float fittedHeight = (float)glow->height * height / (float)picture->height;
    RecordOverlayQuad(slot,
                      target,
                      x + (width - fittedWidth) / 2.0f,
                      y + (height - fittedHeight) / 2.0f,
                      fittedWidth,
                      fittedHeight,
                      glow,
                      glowHi->pixels != nullptr ? glowHi : nullptr,
                      flags ^ kOverlayFlagsGlow);
    return;
  }
  RecordOverlayQuad(
      slot, target, x, y, width, height, picture, hi != nullptr && hi->pixels != nullptr ? hi : nullptr, flags);
}

static const float kReferenceSquare = 125.0f;

// A wide HUD keeps a picture at the edge it belongs to.
static uint32_t PendingLayout(const PendingPicture& pending) {
  if (gHostSettings.hudWide != 1 || VrLookViewActive()) return kOverlayLayoutCentre;
  float targetWidth = (float)pending.target->width;
  float left = pending.x * targetWidth / 640.0f;
  float right = (pending.x + pending.width) * targetWidth / 640.0f;
  // The target width cancels out, so the limits are fixed in layout units: a right edge up to
  // 217.6 goes left, a left edge from 422.4 goes right. A picture at x 20 with width 100 ends at
  // 120 and goes left.
  if (right <= 0.34f * targetWidth) return kOverlayLayoutLeft;
  if (left >= 0.66f * targetWidth) return kOverlayLayoutRight;
  return kOverlayLayoutCentre;
}

void DrawPendingPicture() {
  if (gPendingPicture.pending == 0) return;
  // Cleared before the checks, so a request is used up even when its picture or target is missing.
  gPendingPicture.pending = 0;
  const PendingPicture& pending = gPendingPicture;
  if (pending.picture.pixels == nullptr || pending.target == nullptr) return;
  uint32_t previous = gOverlay.layoutMode;
  // RecordOverlayQuad takes the layout from gOverlay, so the mode is swapped for this one quad and
  // put back after it.
  gOverlay.layoutMode = PendingLayout(pending);
  float r = (float)pending.picture.width;
  float s = (float)pending.picture.height;
  // The pending box stands for 125 texels, and a larger square picture spills evenly over it: 175
  // by 175 in a box 50 wide gives t = 25, which moves the left edge out by 10 and makes the width
  // 70.
  float t = (r - kReferenceSquare) / 2.0f;
  RecordOverlayQuad(kOverlayPendingSlot,
                    pending.target,
                    pending.x - t * pending.width / kReferenceSquare,
                    pending.y - t * pending.height / kReferenceSquare,
                    r * pending.width / kReferenceSquare,
                    s * pending.height / kReferenceSquare,
                    &pending.picture,
                    pending.hi.pixels != nullptr ? &pending.hi : nullptr,
                    kOverlayFlagsPending);
  gOverlay.layoutMode = previous;
}
