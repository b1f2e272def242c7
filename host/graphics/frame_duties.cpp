#include "frame_duties.h"

#include "draw_state.h"
#include "frame_recording.h"
#include "game/game_addresses.h"
#include "guest_memory.h"
#include "host_address.h"
#include "host_resource.h"
#include "overlay/overlay_drawing.h"
#include "runtime/host_options.h"
#include "runtime/log.h"

FrameDumpWindow gFrameDumpWindow;

enum : uint32_t { kRacingState = 0x20, kDebugDumpFrames = 120, kDebugDumpEvery = 30 };

static void TakeDumpOptions() {
  FrameDumpWindow& window = gFrameDumpWindow;
  if (window.taken != 0) return;
  window.taken = 1;
  const HostOptions& options = gHostOptions;
  if (options.dumpFrames == 0) {
    window.first.store(0, std::memory_order_relaxed);
    window.last.store(0xFFFFFFFF, std::memory_order_relaxed);
  } else if (options.dumpFramesRelative == 0) {
    window.first.store(options.dumpFramesFirst, std::memory_order_relaxed);
    window.last.store(options.dumpFramesLast, std::memory_order_relaxed);
  } else {
    // Empty until the origin is known.
    window.first.store(1, std::memory_order_relaxed);
    window.last.store(0, std::memory_order_relaxed);
    window.pending.store(1, std::memory_order_relaxed);
  }
}

void FixFrameDumpWindow(uint32_t frameNumber) {
  TakeDumpOptions();
  FrameDumpWindow& window = gFrameDumpWindow;
  if (window.pending.load(std::memory_order_relaxed) == 0 || GuestWord(GAME_STATE_WORD) != kRacingState) return;
  const HostOptions& options = gHostOptions;
  uint32_t first = frameNumber + options.dumpFramesFirst;
  uint32_t last = frameNumber + options.dumpFramesLast;
  window.first.store(first, std::memory_order_relaxed);
  window.last.store(last, std::memory_order_relaxed);
  window.pending.store(0, std::memory_order_relaxed);
  LogMessage(kLogInfo, "dump: frames %u-%u", first, last);
}

bool FrameDumpDue(uint32_t frameNumber) {
  const HostOptions& options = gHostOptions;
  uint32_t every = options.dumpEvery;
  if (every != 0 && frameNumber % every == 0 && frameNumber >= gFrameDumpWindow.first.load(std::memory_order_relaxed) &&
      frameNumber <= gFrameDumpWindow.last.load(std::memory_order_relaxed)) {
    return true;
  }
  uint32_t debug = options.debugFrame;
  return debug != 0 && debug - 1 < frameNumber && frameNumber < debug + kDebugDumpFrames &&
         frameNumber % kDebugDumpEvery == 0;
}

void PresentAndHandOver(HostResource* backBuffer, uint32_t frameNumber, uint32_t allowDrop) {
  // The frame's marks have been read by now; the next frame raises its own.
  gBigTitlePictureSeen = 0;
  gPromptPicturesSeenMask = 0;
  gSmallPromptSeen = 0;
  if (backBuffer != nullptr) {
    CmdPresentPayload* present = (CmdPresentPayload*)AppendRenderCommand(kCmdPresent, sizeof(CmdPresentPayload));
    present->targetData = backBuffer->dataAddress;
    present->targetWidth = backBuffer->width;
    present->targetHeight = backBuffer->height;
    present->targetPitch = backBuffer->pitches[0];
    present->frameNumber = frameNumber;
    present->target = AddressOf(backBuffer);
    present->widescreenFactor = WidescreenFactor(backBuffer);
  }
  FixFrameDumpWindow(frameNumber);
  HandOverFrame(0, allowDrop != 0 && !FrameDumpDue(frameNumber) ? 1 : 0);
}
