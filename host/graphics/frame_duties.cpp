/*
 * Carries out the once-a-frame work around the point where a recorded frame is closed and passed
 * on. Some duties act on entering a game state, which they detect by comparing the current state
 * with gFrameDuties.previousState; SummariseHdTexturesOnEntering stores that value, so
 * RescanHdTexturesOnEntering has to run before it in a frame. PresentAndHandOver closes the frame:
 * it clears the picture marks, appends the present command, settles the dump window and hands the
 * frame over. The dump window is written here on the game's side and read by the render thread,
 * hence its atomics.
 */
#include "frame_duties.h"

#include "d3d9/gpu_device.h"
#include "draw_state.h"
#include "frame_recording.h"
#include "game/game_addresses.h"
#include "guest_memory.h"
#include "host_address.h"
#include "host_resource.h"
#include "menus/mouse/click_regions.h"
#include "menus/pages/host_page_state.h"
#include "overlay/overlay_drawing.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "textures/hd_texture_index.h"
#include "vertex/menu_drawings.h"

FrameDumpWindow gFrameDumpWindow;
FrameDuties gFrameDuties;

enum : uint32_t {
  kRescanState = 16,
  kRacingState = 0x20,
  kDebugDumpFrames = 120,
  kDebugDumpEvery = 30,
  kOverwriteQuestion = 3,
  kUnitsPerSecond = 10000000,
};

void RunTestStall() {
  uint32_t seconds = gHostOptions.testStallSeconds;
  if (seconds == 0) return;
  uint64_t now = HostClockNow();
  // Zero means not started: the first call sets the starting time and later calls measure from it.
  // The clock counts 100-ns units, so 5 seconds are 50000000.
  if (gFrameDuties.stallStart == 0) gFrameDuties.stallStart = now;
  if (now - gFrameDuties.stallStart < (uint64_t)seconds * kUnitsPerSecond) return;
  // Clearing the option makes the stall happen once only.
  gHostOptions.testStallSeconds = 0;
  LogMessage(kLogInfo, "test: the game thread stops for 2 s");
  HostSleep(kTestStallUnits);
}

// Returns 1 when the frame was thrown away, 0 when it is to go on as usual. The prompt marks are
// cleared here because they belong to the discarded frame and would otherwise count for the next.
int DiscardFrameWhenHidden(uint32_t pressSequencePlaying) {
  if (pressSequencePlaying == 0 &&
      gHostPageState.saveLocationQuestion.load(std::memory_order_relaxed) != kOverwriteQuestion) {
    return 0;
  }
  // As a dropped frame: outside the global lock, since the discard waits for the vertex workers,
  // and with the frees and uploads the renderer must still hear of.
  DiscardRecordedFrame(FrameBeingRecorded());
  gPromptPicturesSeenMask = 0;
  gSmallPromptSeen = 0;
  gFrameHandOver.framesDropped.fetch_add(1);
  return 1;
}

void ResetOverlayForFrame() {
  DrawPendingPicture();
  gOverlay.slotCounter = kOverlayFirstPageSlot;
  // Outside the page blocks no drawing chooses a layout yet: the centre, as the pages' own quads.
  gOverlay.layoutMode = kOverlayLayoutCentre;
  gOverlay.textScale = 1.0f;
  ResetClickRegions();
}

// Starts above one limit and stops at a lower one, so that it does not run again for each texture
// loaded. Entries go in index order, not by age, and those used within kHdIdleFrames are passed
// over, so the total may stay above the limit. An evicted entry keeps its place in the index with
// data 0. Across a wrap the age still holds: frame 5 minus 0xFFFFFFFB is 10.
void EvictHdTextures(HdTextureIndex* index, uint32_t frameNumber) {
  if (index->bytesHeld <= kHdEvictAbove || index->count == 0) return;
  for (uint32_t i = 0; i < index->count && index->bytesHeld > kHdEvictDownTo; i++) {
    HdTextureEntry& entry = index->entries[i];
    // Unsigned: the frame number may have wrapped since the entry was used.
    if (entry.data == 0 || frameNumber - entry.lastUsedFrame <= kHdIdleFrames) continue;
    PageFree(AtAddress<void>(entry.data), entry.dataSize);
    entry.data = 0;
    index->bytesHeld -= entry.dataSize;
  }
}

void RescanHdTexturesOnEntering(uint32_t state) {
  if (state != kRescanState || gFrameDuties.previousState == kRescanState) return;
  // The state is tested first, so a request made at another time waits for the next entry. Taking
  // it with an exchange uses it up, even if the settings then rule out the scan.
  if (gFrameDuties.rescanRequested.exchange(0) == 0) return;
  if (gHostSettings.hdTextures == 0 || gHdFolder[0] == 0) return;
  HdTextureIndex* index = &gHdTextureIndex;
  int32_t added = RescanHdTextureFolder(index, gHdFolder);
  // A negative result means the scan failed; the index's present flag is left as it was.
  if (added < 0) return;
  if (index->count != 0) index->present = 1;
  LogMessage(kLogInfo, "render: %u new HD textures found (%u in all)", (uint32_t)added, index->count);
}

void SummariseHdTexturesOnEntering(uint32_t state) {
  const HdTextureIndex* index = &gHdTextureIndex;
  if (state == kRacingState && gFrameDuties.previousState != kRacingState && index->count != 0) {
    bool used = gGpuRendererActive != 0 || gHostOptions.testHd != 0;
    LogMessage(kLogInfo,
               "render: %u HD textures read so far (%.1f MB held)%s",
               index->readCount,
               (double)index->bytesHeld / 1048576.0,
               used ? "" : " (not used: software renderer)");
  }
  // Stored on every call, not just when something was logged; otherwise entering a state could not
  // be told from staying in it.
  gFrameDuties.previousState = state;
}

// Makes a mark last two frames, so a menu that skips one frame does not flicker out: seen 1, 0, 0
// gives recent 1, 1, 0.
void ShiftRecentMenuDraw() {
  uint32_t frame = gMenuDrawingFrames.menuDrawSeen.exchange(0, std::memory_order_relaxed);
  gFrameDuties.menuDrawRecent.store(frame | gFrameDuties.menuDrawPrevious, std::memory_order_relaxed);
  gFrameDuties.menuDrawPrevious = frame;
}

static void TakeDumpOptions() {
  FrameDumpWindow& window = gFrameDumpWindow;
  if (window.taken != 0) return;
  window.taken = 1;
  const HostOptions& options = gHostOptions;
  if (options.dumpFrames == 0) {
    // Without a range every frame number lies in the window, and dumpEvery alone decides.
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

// A relative range counts from the first frame here with the game in the racing state: at frame
// 5000, options 10 and 20 fix the window at 5010 to 5020. Clearing pending keeps that origin for
// good.
void FixFrameDumpWindow(uint32_t frameNumber) {
  TakeDumpOptions();
  FrameDumpWindow& window = gFrameDumpWindow;
  if (window.pending.load(std::memory_order_relaxed) == 0 || GuestWord(GAME_STATE_WORD) != kRacingState) return;
  const HostOptions& options = gHostOptions;
  uint32_t first = frameNumber + options.dumpFramesFirst;
  uint32_t last = frameNumber + options.dumpFramesLast;
  // The window goes from empty to fixed while the render thread asks about the frame before: last
  // is published after first, and read before it, so a reader never pairs the old first with the
  // new last.
  window.first.store(first, std::memory_order_relaxed);
  window.last.store(last, std::memory_order_release);
  window.pending.store(0, std::memory_order_relaxed);
  LogMessage(kLogInfo, "dump: frames %u-%u", first, last);
}

// Two separate rules, either of which is enough. With dumpEvery 10 and a window of 5010 to 5020,
// frames 5010 and 5020 are due. A debugFrame of 100 covers 100 to 219 and picks the multiples of
// 30: 120, 150, 180 and 210. Zero turns either rule off, which also keeps the remainder from
// dividing by zero and debug - 1 from wrapping.
bool FrameDumpDue(uint32_t frameNumber) {
  const HostOptions& options = gHostOptions;
  uint32_t every = options.dumpEvery;
  if (every != 0 && frameNumber % every == 0) {
    uint32_t last = gFrameDumpWindow.last.load(std::memory_order_acquire);
    uint32_t first = gFrameDumpWindow.first.load(std::memory_order_relaxed);
    if (first <= frameNumber && frameNumber <= last) return true;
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
  // Without a back buffer no present command is recorded, but the frame is still handed over.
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
  // Must come before the FrameDumpDue test below, so that the frame which fixes the window is
  // itself judged by it.
  FixFrameDumpWindow(frameNumber);
  // A frame due for a dump is handed over as not droppable, even when the caller allows dropping.
  HandOverFrame(0, allowDrop != 0 && !FrameDumpDue(frameNumber) ? 1 : 0);
}
