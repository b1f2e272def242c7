// What recording a frame costs, so that later renderers can be weighed against it: appends of the
// usual payloads and draw storage taken by eight threads at once. The hand-over to the render thread
// needs the real global lock: frame_handover_bench, a Windows program.
#include <benchmark/benchmark.h>

#include "graphics/frame_recording.h"
#include "render_thread_stand_in.h"
#include "runtime/string_routines.h"

static void BM_AppendRenderCommand(benchmark::State& state) {
  EnsureRenderThreadIdle();
  ResetRecordingForTest();
  uint32_t payload = (uint32_t)state.range(0);
  RecordedFrame* frame = FrameBeingRecorded();
  for (auto _ : state) {
    benchmark::DoNotOptimize(AppendRenderCommand(kCmdTriangle, payload));
    if (frame->used > 0x2000000) frame->used = 0;  // a big frame, recorded over and over
  }
  state.SetItemsProcessed(state.iterations());
}
// CmdDraw, CmdClear, CmdTriangle, CmdDrawState.
BENCHMARK(BM_AppendRenderCommand)->Arg(4)->Arg(328)->Arg(336)->Arg(696);

static DrawStorageArena gBenchArena;

static void BM_DrawStorageAlloc(benchmark::State& state) {
  if (state.thread_index() == 0) {
    ResetDrawStorage(&gBenchArena);
    ResetDrawStorage(&gBenchArena);
  }
  for (auto _ : state) benchmark::DoNotOptimize(DrawStorageAlloc(&gBenchArena, 64));
  state.SetItemsProcessed(state.iterations());
}
// 8 x 200,000 blocks of 64 bytes stay well inside one frame's 256 MB.
BENCHMARK(BM_DrawStorageAlloc)->Threads(1)->Iterations(200000);
BENCHMARK(BM_DrawStorageAlloc)->Threads(8)->Iterations(200000);

BENCHMARK_MAIN();
