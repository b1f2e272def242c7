// The render thread as far as it goes without a renderer: it takes each published frame, processes
// the draw records nobody claimed and waits for the others, and tells the hand-over it is done.
// Nothing is drawn yet.
#include "render_thread.h"

#include "graphics/frame_recording.h"
#include "graphics/vertex/vertex_jobs.h"
#include "runtime/platform.h"

static VertexWorkerContext gRenderThreadVertexContext;

void RenderThread(void*) {
  FrameHandOver& handOver = gFrameHandOver;
  for (;;) {
    GlobalLockEnter();
    while (handOver.publishedFrame == nullptr) GlobalCondWait(-1);
    RecordedFrame* frame = handOver.publishedFrame;
    GlobalLockLeave();

    // What no vertex worker has claimed yet is processed here; the rest is waited for.
    for (uint32_t i = 0; i < frame->drawCount; i++) {
      DrawRecord* record = frame->draws[i];
      if (ClaimDrawOrAwaitDone(record)) ProcessDrawVertices(&gRenderThreadVertexContext, record);
    }

    GlobalLockEnter();
    handOver.finishedFrameNumber = frame->frameNumber;
    handOver.publishedFrame = nullptr;
    handOver.rendererBusy = 0;
    GlobalCondWakeAll();
    GlobalLockLeave();
  }
}
