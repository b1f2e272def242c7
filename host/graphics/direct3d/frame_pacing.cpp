// The frame counter and the game's frame end.
#include "frame_pacing.h"

#include "direct3d_table.h"
#include "graphics/frame_recording.h"
#include "runtime/host_options.h"
#include "runtime/log.h"

std::atomic<uint32_t> gFrameNumber;
uint32_t gDrawCallsThisFrame;

static void ReportDirect3DCalls(uint32_t frame) {
  if (gDirect3DThunksInstalled.load(std::memory_order_acquire) == 0) return;
  uint32_t debugFrame = gHostOptions.debugFrame;
  bool report = debugFrame != 0 && (frame == debugFrame || frame == debugFrame + 1);
  if (report) LogMessage(kLogInfo, "d3d calls during frame %u:", frame);
  for (Direct3DCallCounter& counter : gDirect3DCallCounters) {
    if (report && counter.count != 0) LogMessage(kLogInfo, "    %06x x%u", counter.guestAddress, counter.count);
    counter.count = 0;
  }
}

uint32_t KW_STDCALL Swap(uint32_t flags) {
  uint32_t frame = CurrentFrameNumber();
  ReportDirect3DCalls(frame);
  DiscardRecordedFrame(FrameBeingRecorded());
  gFrameNumber.store(frame + 1, std::memory_order_relaxed);
  gDrawCallsThisFrame = 0;
  return 0;
}
