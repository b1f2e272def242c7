/*
 * Plays the renderer's part in a loop for tests: it waits under the global lock for a published
 * frame, settles its draw records with the lock released, lists its command kinds in gExecuted and
 * marks the hand-over idle again. Tests steer it through gHold and take the list by swapping it
 * out, so each frame is reported once. EnsureRenderThreadIdle makes the lock on its first call,
 * lifts any hold and then waits for idle.
 */
#include "render_thread_stand_in.h"

#include <atomic>

#include "graphics/frame_recording.h"
#include "graphics/software/render_thread.h"
#include "graphics_fixture.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

static std::atomic<int> gStandInRunning;
// Guarded by the global lock.
static bool gHold;
static std::vector<ExecutedFrame> gExecuted;

void RenderThread(void*) {
  if (gStandInRunning.exchange(1) != 0) return;  // one is enough
  FrameHandOver& handOver = gFrameHandOver;
  for (;;) {
    GlobalLockEnter();
    while (handOver.publishedFrame == nullptr || gHold) GlobalCondWait(-1);
    RecordedFrame* frame = handOver.publishedFrame;
    GlobalLockLeave();

    for (uint32_t i = 0; i < frame->drawCount; i++) {
      DrawRecord* record = frame->draws[i];
      if (ClaimDrawOrAwaitDone(record)) record->claim.store(kDrawDone);  // nothing to transform here
    }
    ExecutedFrame executed = {frame->frameNumber, {}};
    for (uint32_t offset = 0; offset < frame->used;) {
      const RenderCommand* entry = (const RenderCommand*)(frame->commands + offset);
      executed.kinds.push_back(entry->kind);
      offset += entry->size;
    }

    GlobalLockEnter();
    // The list grows under the same lock that clears rendererBusy, so a test that has waited for
    // idle finds the frame in it.
    gExecuted.push_back(executed);
    handOver.finishedFrameNumber = frame->frameNumber;
    handOver.publishedFrame = nullptr;
    handOver.rendererBusy = 0;
    GlobalCondWakeAll();
    GlobalLockLeave();
  }
}

void HoldRenderThread(bool hold) {
  GlobalLockEnter();
  gHold = hold;
  GlobalCondWakeAll();
  GlobalLockLeave();
}

bool RenderThreadBusy() {
  GlobalLockEnter();
  bool busy = gFrameHandOver.rendererBusy != 0;
  GlobalLockLeave();
  return busy;
}

void EnsureRenderThreadIdle() {
  static std::atomic<int> lockMade;
  if (lockMade.exchange(1) == 0) GlobalLockInit();
  // A hold left by an earlier test would keep the loop asleep with its frame still published, and
  // the wait for rendererBusy below would not end.
  HoldRenderThread(false);
  if (gStandInRunning.load() == 0) {
    gFrameHandOver.renderThreadStarted.store(0);
    HandOverFrame(1, 0);
  }
  GlobalLockEnter();
  while (gFrameHandOver.rendererBusy != 0) GlobalCondWait(-1);
  GlobalLockLeave();
}

std::vector<ExecutedFrame> TakeExecutedFrames() {
  GlobalLockEnter();
  std::vector<ExecutedFrame> frames;
  frames.swap(gExecuted);
  GlobalLockLeave();
  return frames;
}

void ResetRecordingForTest() {
  // The record loop goes to drawCapacity, not drawCount, to reach records beyond the current count
  // too; both arrays must be freed before MemFill wipes their pointers and sizes.
  for (RecordedFrame& frame : gRecordedFrames) {
    PageFree(frame.commands, frame.capacity);
    // Only the tests' own records: the draw recorder's live in its blocks, which are never freed.
    for (uint32_t i = 0; i < frame.drawCapacity; i++) {
      if (ForgetTestDraw(frame.draws[i])) PageFree(frame.draws[i], sizeof(DrawRecord));
    }
    PageFree(frame.draws, frame.drawCapacity * sizeof(DrawRecord*));
    MemFill(&frame, 0, sizeof(frame));
  }
  gRecordingIndex = 0;
  for (DrawStorageArena& arena : gDrawStorageArenas) {
    if (arena.base.load() != nullptr) VmRelease(arena.base.load());
    AdjustAllocatedKilobytes(-(int32_t)(arena.committed.load() / 1024));
    MemFill(&arena, 0, sizeof(arena));
  }
  GlobalLockEnter();
  gFrameHandOver.finishedFrameNumber = 0xFFFFFFFF;  // everything deferred so far goes now
  GlobalLockLeave();
  SweepDeferredFrees();
  // The counters restart only after the sweep: with 0xFFFFFFFF left in place, later deferred frees
  // would count as finished at once.
  GlobalLockEnter();
  gFrameHandOver.frameCounter = 0;
  gFrameHandOver.finishedFrameNumber = 0;
  gFrameHandOver.framesDropped.store(0);
  GlobalLockLeave();
}
