#include "render_thread.h"

#include <atomic>

#include "graphics/direct3d/frame_pacing.h"

#include "command_executor.h"
#include "graphics/d3d9/gpu_device.h"
#include "graphics/frame_duties.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/vertex/vertex_jobs.h"
#include "rasterizer.h"
#include "render_frame_steps.h"
#include "render_statistics.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "runtime/window.h"

enum : uint32_t { kRenderWorkerStack = 256 * 1024 };

// Written by the render thread before it starts the workers, and read only by them after. Each
// worker has a start semaphore of its own: from one shared start a quick worker could take a second
// release meant for another and draw its band twice while the other band stays undrawn.
struct RenderBands {
  uint32_t count;
  HostSemaphore* start[kRenderBandLimit];
  HostSemaphore* done;
  // Stored before the start semaphore's release, which orders them for the workers.
  const RecordedFrame* frame;
  StripClaims* claims;  // the strips taken as they come, or null: each thread draws its band
  // Workers still drawing the frame: the last one to finish releases done, so the render thread
  // waits once a frame rather than once per worker (each wait is a trip to the system).
  std::atomic<uint32_t> drawing;
};
static RenderBands gRenderBands;
static VertexWorkerContext gRenderThreadVertexContext;

void RenderWorker(void* argument) {
  uint32_t band = *(const uint32_t*)argument;
  RenderBands& bands = gRenderBands;
  for (;;) {
    SemaphoreWait(bands.start[band]);
    if (bands.claims != nullptr) {
      ExecuteClaimedStrips(bands.claims, band);
    } else {
      ExecuteCommandList(bands.frame, band, bands.count);
    }
    // The count's read-modify-writes chain every worker's pixels to the last one, whose release of
    // done hands them all to the render thread.
    if (bands.drawing.fetch_sub(1, std::memory_order_acq_rel) == 1) SemaphoreRelease(bands.done, 1);
  }
}

static void StartRenderBands() {
  RenderBands& bands = gRenderBands;
  if (gGpuRendererActive != 0) {
    bands.count = 1;
    return;
  }
  bands.count = RenderBandCount(gHostOptions.renderThreads, ProcessorCount());
  if (bands.count >= 2) {
    bands.done = SemaphoreCreate();
    for (uint32_t band = 1; band < bands.count; band++) bands.start[band] = SemaphoreCreate();
    for (uint32_t band = 1; band < bands.count; band++) {
      uint32_t* cell = (uint32_t*)PageAlloc(4);
      *cell = band;
      if (!StartThread(RenderWorker, cell, kRenderWorkerStack)) FatalError("could not start a render worker");
    }
  }
  LogMessage(kLogInfo, "render: software renderer using %u thread%s", bands.count, bands.count >= 2 ? "s" : "");
}

static void DrawBands(const RecordedFrame* frame) {
  RenderBands& bands = gRenderBands;
  if (bands.count < 2) {
    ExecuteCommandList(frame, 0, 1);
    return;
  }
  bands.frame = frame;
  bands.claims = PrepareClaimedStrips(frame, bands.count);
  bands.drawing.store(bands.count - 1, std::memory_order_relaxed);
  for (uint32_t band = 1; band < bands.count; band++) SemaphoreRelease(bands.start[band], 1);
  if (bands.claims != nullptr) {
    ExecuteClaimedStrips(bands.claims, 0);
  } else {
    ExecuteCommandList(frame, 0, bands.count);
  }
  SemaphoreWait(bands.done);
}

static void DumpFrame(const CmdPresentPayload* present) {
  char name[64];
  StrFormat(name, sizeof(name), "frame_%05u.bgra", present->frameNumber);
  LogMessage(kLogInfo, "dump %s", name);
  HostFile* file = nullptr;
  if (FileOpen(name, kFileAccessWrite, kFileCreateAlways, &file) != kFileOk) return;
  uint32_t written = 0;
  FileWriteAt(
      file, AtAddress<const void>(present->targetData), present->targetPitch * present->targetHeight, 0, &written);
  FileClose(file);
}

static void PresentPictures(const RecordedFrame* frame) {
  const uint8_t* commands = frame->commands;
  uint32_t used = frame->used;
  for (uint32_t offset = 0; offset + sizeof(RenderCommand) <= used;) {
    const RenderCommand* entry = (const RenderCommand*)(commands + offset);
    uint32_t size = entry->size;
    if (size < sizeof(RenderCommand) || size > used - offset) break;
    if (entry->kind == kCmdPresent && size - sizeof(RenderCommand) >= sizeof(CmdPresentPayload)) {
      const CmdPresentPayload* present = (const CmdPresentPayload*)(entry + 1);
      PresentSoftwareFrame(AtAddress<const void>(present->targetData),
                           present->targetWidth,
                           present->targetHeight,
                           present->targetPitch);
      gRenderStatistics.picturesPresented.fetch_add(1, std::memory_order_relaxed);
      if (FrameDumpDue(present->frameNumber)) DumpFrame(present);
    }
    offset += size;
  }
}

void RenderThread(void*) {
  StartRenderBands();
  FrameHandOver& handOver = gFrameHandOver;
  RenderStatistics& statistics = gRenderStatistics;
  bool draw = gHostOptions.nullRaster == 0;
  bool software = gGpuRendererActive == 0;
  for (;;) {
    GlobalLockEnter();
    while (handOver.publishedFrame == nullptr) GlobalCondWait(-1);
    RecordedFrame* frame = handOver.publishedFrame;
    GlobalLockLeave();
    uint64_t start = HostClockNow();

    uint32_t selector = FinishFrameVertexWork(frame, &gRenderThreadVertexContext);
    uint32_t triangles = HideDrawsUnderSelector(frame, selector);
    statistics.triangles.fetch_add(triangles, std::memory_order_relaxed);
    BlankMarkedRanges(frame, selector);
    uint64_t finished = HostClockNow();
    statistics.vertexFinishTime.fetch_add(finished - start, std::memory_order_relaxed);

    // The graphics card's executor is not written yet: its frames are only finished.
    uint64_t presenting = 0;
    if (draw && software) {
      PrepareFrameStagePictures(frame);
      DrawBands(frame);
      uint64_t drawn = HostClockNow();
      PresentPictures(frame);
      presenting = HostClockNow() - drawn;
    }
    uint64_t total = HostClockNow() - start;
    statistics.renderTime.fetch_add(total, std::memory_order_relaxed);
    statistics.framesRendered.fetch_add(1, std::memory_order_relaxed);
    // The frame end's statistics lines take these sums every 5 s.
    FrameStatistics& lines = gFrameStatistics;
    lines.listsDrawn.fetch_add(1, std::memory_order_relaxed);
    lines.triangles.fetch_add(triangles, std::memory_order_relaxed);
    lines.renderFinishingJobs.fetch_add(finished - start, std::memory_order_relaxed);
    lines.renderPresenting.fetch_add(presenting, std::memory_order_relaxed);
    lines.renderTotal.fetch_add(total, std::memory_order_relaxed);

    GlobalLockEnter();
    handOver.finishedFrameNumber = frame->frameNumber;
    handOver.publishedFrame = nullptr;
    handOver.rendererBusy = 0;
    GlobalCondWakeAll();
    GlobalLockLeave();
  }
}
