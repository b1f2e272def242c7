// The game's draws: counted for the frame's statistics, logged for the debug frame, and left out
// with --no-render or between the frames --render-every keeps.
#include <atomic>

#include "direct3d_entry_points.h"
#include "frame_pacing.h"
#include "graphics/draw_recording.h"
#include "runtime/host_options.h"
#include "runtime/log.h"

static bool IsDebugFrame() {
  uint32_t debugFrame = gHostOptions.debugFrame;
  return debugFrame != 0 && debugFrame == CurrentFrameNumber();
}

// Whether this frame's draws are to be recorded.
static bool DrawsRecorded() {
  if (gHostOptions.noRender != 0) return false;
  uint32_t every = gHostOptions.renderEvery == 0 ? 1 : gHostOptions.renderEvery;
  return CurrentFrameNumber() % every == 0;
}

uint32_t KW_STDCALL DrawVertices(uint32_t primitive, uint32_t start, uint32_t count) {
  CountDrawCall();
  if (IsDebugFrame()) {
    LogMessage(kLogInfo,
               "dbg call DrawVertices(prim %u, start %u, count %u) from %08x",
               primitive,
               start,
               count,
               (uint32_t)(uintptr_t)__builtin_return_address(0));
  }
  if (!DrawsRecorded()) return 0;
  RecordDraw(primitive, count, nullptr, start);
  return 0;
}

uint32_t KW_STDCALL DrawIndexedVertices(uint32_t primitive, uint32_t count, const uint16_t* indices) {
  CountDrawCall();
  if (IsDebugFrame()) {
    // Only the indices the draw has: the list may end right after them.
    uint32_t first[6] = {};
    for (uint32_t i = 0; indices != nullptr && i < 6 && i < count; i++) first[i] = indices[i];
    LogMessage(kLogInfo,
               "dbg call DrawIndexedVertices(prim %u, count %u, idx %p: %u %u %u %u %u %u) from %08x",
               primitive,
               count,
               (const void*)indices,
               first[0],
               first[1],
               first[2],
               first[3],
               first[4],
               first[5],
               (uint32_t)(uintptr_t)__builtin_return_address(0));
  }
  if (!DrawsRecorded()) return 0;
  RecordDraw(primitive, count, indices, 0);
  return 0;
}

static std::atomic<uint32_t> gRectPatchCalls;

uint32_t KW_STDCALL DrawRectPatch(uint32_t handle, const float* segments, const void* info) {
  uint32_t calls = gRectPatchCalls.fetch_add(1, std::memory_order_relaxed) + 1;
  if (calls <= 3) LogMessage(kLogWarning, "d3d: DrawRectPatch not supported yet");
  return calls;
}
