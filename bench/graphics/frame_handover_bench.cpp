// What handing a recorded frame to the render thread costs, on the real global lock and condition
// variable (run it under Wine or on Windows; scripts/bench.sh does): a round trip that waits until
// the frame is drawn, and frames handed over back to back, each recorded while the one before is
// drawn. The render thread is started by the first hand-over, as in the host, and does with each
// published frame what render_thread.h asks short of drawing it: it walks the command list, finishes
// the frame's draws, then marks the frame finished and wakes every waiter. Each round is checked:
// every frame handed over must have been drawn, or the figures are not printed.
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "graphics/frame_recording.h"
#include "graphics/software/render_thread.h"
#include "runtime/platform.h"

static std::atomic<uint32_t> gPresentsSeen;

void RenderThread(void*) {
  FrameHandOver& handOver = gFrameHandOver;
  for (;;) {
    GlobalLockEnter();
    while (handOver.publishedFrame == nullptr) GlobalCondWait(-1);
    RecordedFrame* frame = handOver.publishedFrame;
    GlobalLockLeave();

    // Each record as an executor reads it, by its kind and size.
    uint32_t presents = 0;
    for (uint32_t offset = 0; offset + sizeof(RenderCommand) <= frame->used;) {
      const RenderCommand* entry = (const RenderCommand*)(frame->commands + offset);
      if (entry->size < sizeof(RenderCommand)) break;
      presents += entry->kind == kCmdPresent;
      offset += entry->size;
    }
    for (uint32_t i = 0; i < frame->drawCount; i++) {
      DrawRecord* record = frame->draws[i];
      if (ClaimDrawOrAwaitDone(record)) record->claim.store(kDrawDone);
    }
    gPresentsSeen.fetch_add(presents, std::memory_order_relaxed);

    GlobalLockEnter();
    handOver.finishedFrameNumber = frame->frameNumber;
    handOver.publishedFrame = nullptr;
    handOver.rendererBusy = 0;
    GlobalCondWakeAll();
    GlobalLockLeave();
  }
}

enum : uint32_t { kRounds = 7, kFramesPerRound = 10000 };

// Microseconds per frame for one round; 0 when a frame went missing.
static double Round(uint32_t wait) {
  uint32_t presents = gPresentsSeen.load();
  GlobalLockEnter();
  uint32_t counter = gFrameHandOver.frameCounter;
  GlobalLockLeave();
  uint64_t start = HostClockNow();
  for (uint32_t i = 0; i < kFramesPerRound; i++) {
    AppendRenderCommand(kCmdPresent, sizeof(CmdPresentPayload));
    HandOverFrame(wait, 0);
  }
  // The last frame handed over back to back is drawn too; the sync hands over one more frame, the
  // one being recorded, which holds no present.
  SyncHandOverFrame();
  double microseconds = (double)(HostClockNow() - start) / 10.0 / kFramesPerRound;
  GlobalLockEnter();
  bool whole = gFrameHandOver.finishedFrameNumber == gFrameHandOver.frameCounter &&
               gFrameHandOver.frameCounter - counter >= kFramesPerRound;
  GlobalLockLeave();
  if (!whole || gPresentsSeen.load() - presents != kFramesPerRound) return 0.0;
  return microseconds;
}

static double Median(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}

int main() {
  GlobalLockInit();
  // The first hand-over starts the render thread; one frame before timing anything.
  AppendRenderCommand(kCmdPresent, sizeof(CmdPresentPayload));
  HandOverFrame(1, 0);
  const char* names[] = {"back to back (drawn while the next is recorded)", "round trip (waits until drawn)"};
  std::vector<double> figures[2];
  // The two kinds alternate, so that a slower stretch of the machine falls on both.
  for (uint32_t round = 0; round < kRounds; round++) {
    for (uint32_t wait = 0; wait < 2; wait++) {
      double figure = Round(wait);
      if (figure == 0.0) {
        printf("frame hand-over: a frame handed over was not drawn (%s, round %u)\n", names[wait], round + 1);
        return 1;
      }
      figures[wait].push_back(figure);
    }
  }
  printf("frame hand-over (us per frame, %u rounds of %u frames, %u processors): best, median\n",
         kRounds,
         kFramesPerRound,
         ProcessorCount());
  for (uint32_t wait = 0; wait < 2; wait++) {
    printf("  %-50s %8.2f %8.2f\n",
           names[wait],
           *std::min_element(figures[wait].begin(), figures[wait].end()),
           Median(figures[wait]));
  }
  return 0;
}
