// The game's Clear, pixel blocks copied onto a target, and read-backs, written as render commands.
#include "device_state.h"
#include "frame_recording.h"
#include "game/game_addresses.h"
#include "graphics/overlay/overlay_drawing.h"
#include "graphics/vr/vr_bridge.h"
#include "guest_memory.h"
#include "host_address.h"
#include "host_resource.h"
#include "runtime/host_options.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

enum : uint32_t { kGameStateRacing = 0x20 };

// The wide HUD of a race splits the screen: a clear of only its left or right part says so.
static uint8_t ClearLayout(const int32_t area[4], uint32_t targetWidth) {
  if (GuestWord(GAME_STATE_WORD) != kGameStateRacing || gHostSettings.hudWide != 1 || gVrHeadPoseInUse != 0) {
    return kClearLayoutWhole;
  }
  float width = (float)targetWidth;
  uint8_t layout = (float)area[0] >= 0.66f * width ? kClearLayoutRight : kClearLayoutWhole;
  if ((float)area[2] <= 0.34f * width) layout = kClearLayoutLeft;
  return layout;
}

// In double: 1.0 x 16777215 + 0.5 has no float of its own and would round up to 2^24.
static uint32_t DepthToClearValue(float z) {
  double depth = z;
  if (!(depth > 0.0)) depth = 0.0;  // NaN too
  if (depth > 1.0) depth = 1.0;
  return (uint32_t)(depth * 16777215.0 + 0.5);
}

void RecordClear(uint32_t count, const ClearRectangle* rectangles, uint32_t flags, uint32_t colour, float z,
                 uint32_t stencil) {
  SnapshotDrawState();
  const DrawState& snapshot = gDrawStateSnapshot;
  HostResource* target = CurrentRenderTarget();
  auto* clear = (CmdClearPayload*)AppendRenderCommand(kCmdClear, sizeof(CmdClearPayload));
  clear->targetData = target->dataAddress;
  clear->targetPitch = target->pitches[0];
  clear->targetWidth = target->width;
  clear->targetHeight = target->height;
  clear->targetFormat = target->format;
  clear->depthBuffer = snapshot.depthBuffer;
  clear->depthRowLength = snapshot.targetWidth;
  MemCopy(clear->area, snapshot.viewportRect, sizeof(clear->area));
  uint32_t kept = count < kClearRectangleLimit ? count : kClearRectangleLimit;
  clear->rectangleCount = kept;
  if (rectangles != nullptr && kept != 0) MemCopy(clear->rectangles, rectangles, kept * sizeof(ClearRectangle));
  clear->flags = flags;
  clear->colour = colour;
  clear->depth = (float)DepthToClearValue(z);
  clear->target = AddressOf(target);
  clear->widescreenFactor = WidescreenFactor(target);
  clear->layout = ClearLayout(clear->area, snapshot.targetWidth);
  MemFill(clear->padding, 0, sizeof(clear->padding));
  BumpResourceVersion(target);
}

enum : uint32_t { kCopyPixelsLimit = 0x4000000 };  // 64 MB of pixels: more than any target holds

void RecordCopyPixels(HostResource* target, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                      uint32_t blockWidth, uint32_t blockHeight, const uint32_t* pixels) {
  uint64_t pixelBytes = (uint64_t)blockWidth * blockHeight * 4;
  if (pixelBytes > kCopyPixelsLimit) return;
  auto* copy =
      (CmdCopyPixelsHeader*)AppendRenderCommand(kCmdCopyPixels, sizeof(CmdCopyPixelsHeader) + (uint32_t)pixelBytes);
  copy->targetData = target->dataAddress;
  copy->targetWidth = target->width;
  copy->targetHeight = target->height;
  copy->left = left;
  copy->top = top;
  copy->width = width;
  copy->height = height;
  copy->blockWidth = blockWidth;
  copy->blockHeight = blockHeight;
  copy->widescreenFactor = WidescreenFactor(target);
  if (pixelBytes != 0) MemCopy(copy + 1, pixels, (uint32_t)pixelBytes);
}

void RecordReadBack(HostResource* surface) {
  auto* readBack = (CmdReadBackPayload*)AppendRenderCommand(kCmdReadBack, sizeof(CmdReadBackPayload));
  readBack->surfaceData = surface->dataAddress;
  readBack->surfaceWidth = surface->width;
  readBack->surfaceHeight = surface->height;
  readBack->surfacePitch = surface->pitches[0];
  readBack->surfaceFormat = surface->format;
  // The game's lock of a surface that was drawn to returns only once the renderer has caught up.
  SyncHandOverFrame();
}
