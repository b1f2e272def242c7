// The render thread as far as it goes without a renderer: it takes each published frame, finishes
// its draw records so that nobody waits on them, and tells the hand-over it is done. Nothing is
// drawn yet.
#include "render_thread.h"

#include "graphics/frame_recording.h"
#include "runtime/platform.h"

void RenderThread(void*) {
  FrameHandOver& handOver = gFrameHandOver;
  for (;;) {
    GlobalLockEnter();
    while (handOver.publishedFrame == nullptr) GlobalCondWait(-1);
    RecordedFrame* frame = handOver.publishedFrame;
    GlobalLockLeave();

    for (uint32_t i = 0; i < frame->drawCount; i++) {
      DrawRecord* record = frame->draws[i];
      if (ClaimDrawOrAwaitDone(record)) record->claim.store(kDrawDone);
    }

    GlobalLockEnter();
    handOver.finishedFrameNumber = frame->frameNumber;
    handOver.publishedFrame = nullptr;
    handOver.rendererBusy = 0;
    GlobalCondWakeAll();
    GlobalLockLeave();
  }
}
