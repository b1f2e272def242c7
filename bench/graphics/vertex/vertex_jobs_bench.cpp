// The vertex jobs' figures: draws a second through QueueVertexJob with 1, 2, 4 and 8 workers beside
// the game thread alone (0), with a fixed per-vertex workload standing in for the transform; the
// time from a push to its claim, with the workers spinning and asleep; and what recording a frame
// of 2000 draws of 100 vertices costs beside a plain copy of the same bytes, with the page
// allocations of steady frames (there should be none).
#include <benchmark/benchmark.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "graphics/device_state.h"
#include "graphics/draw_recording.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/vertex/vertex_jobs.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"

static uint64_t NowNs() {
  return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

static std::atomic<uint64_t> gPushedAt, gClaimedAt;

// Stands in for the transform: one 4 x 4 transform a vertex into the context's buffer.
void ProcessDrawVertices(VertexWorkerContext* context, DrawRecord* record) {
  gClaimedAt.store(NowNs(), std::memory_order_relaxed);
  static const float kMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5f, 3, 2, 1, 1};
  if (record->vertexCount > context->outputCapacity) {
    PageFree(context->output, context->outputCapacity * sizeof(ScreenVertex));
    context->outputCapacity = record->vertexCount + kVertexOutputSlack;
    context->output = (ScreenVertex*)PageAlloc(context->outputCapacity * sizeof(ScreenVertex));
  }
  for (uint32_t v = 0; v < record->vertexCount; v++) {
    float x = (float)v, y = x * 0.5f, z = x * 0.25f;
    float* out = context->output[v].values;
    for (int j = 0; j < 4; j++) out[j] = x * kMatrix[j] + y * kMatrix[4 + j] + z * kMatrix[8 + j] + kMatrix[12 + j];
  }
  benchmark::DoNotOptimize(context->output[0].values[0]);
  record->claim.store(kDrawDone, std::memory_order_release);
}

static uint32_t gStartedWorkers;

// The pool grows to the workers asked for (they never end); 0 runs everything on this thread.
static void UseWorkers(uint32_t workers) {
  if (gVertexJobRing.started.exchange(1) == 0) gVertexJobRing.semaphore = SemaphoreCreate();
  while (gStartedWorkers < workers) {
    StartThread(VertexWorker, PageAlloc(sizeof(VertexWorkerContext)), kVertexWorkerStack);
    gStartedWorkers++;
  }
  gVertexJobRing.workerCount = workers;
}

static DrawRecord* TheRecords(uint32_t count) {
  static DrawRecord* records = (DrawRecord*)PageAlloc(4096 * sizeof(DrawRecord));
  for (uint32_t i = 0; i < count; i++) records[i].vertexCount = 100;
  return records;
}

static void BM_QueueVertexJob(benchmark::State& state) {
  UseWorkers((uint32_t)state.range(0));
  gVertexJobRing.spin = 1;
  const uint32_t draws = 2000;
  DrawRecord* records = TheRecords(draws);
  for (auto _ : state) {
    for (uint32_t i = 0; i < draws; i++) {
      records[i].claim.store(kDrawRecording, std::memory_order_relaxed);
      QueueVertexJob(&records[i]);
    }
    // What the render thread would do at the frame's end: take what is left, then wait.
    for (uint32_t i = 0; i < draws; i++) {
      uint32_t expected = kDrawQueued;
      if (records[i].claim.compare_exchange_strong(expected, kDrawClaimed)) {
        ProcessDrawVertices(&gGameThreadVertexContext, &records[i]);
      }
      while (records[i].claim.load(std::memory_order_acquire) != kDrawDone) {}
    }
  }
  state.SetItemsProcessed(state.iterations() * draws);
  state.SetLabel(state.range(0) == 0 ? "the game thread alone" : "workers");
}
BENCHMARK(BM_QueueVertexJob)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

// One draw pushed, timed until a worker claims it; the workers spin (1) or have fallen asleep (0).
static void BM_PushToClaim(benchmark::State& state) {
  UseWorkers(1);
  bool spinning = state.range(0) != 0;
  gVertexJobRing.spin = spinning;
  DrawRecord* record = TheRecords(1);
  record->vertexCount = 1;
  uint64_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Long enough for the spin of 1000 pauses to run out, or short enough to stay inside it.
    if (!spinning) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    record->claim.store(kDrawRecording);
    state.ResumeTiming();
    uint64_t pushed = NowNs();
    QueueVertexJob(record);
    while (record->claim.load(std::memory_order_acquire) != kDrawDone) {}
    total += gClaimedAt.load() - pushed;
  }
  state.counters["push_to_claim_us"] = benchmark::Counter((double)total / 1000.0 / (double)state.iterations());
  state.SetLabel(spinning ? "spinning" : "asleep");
}
BENCHMARK(BM_PushToClaim)->Arg(1)->Arg(0)->Iterations(2000)->UseRealTime();

// RecordDraw for a frame of 2000 draws of 100 vertices (each processed by the stand-in above).
static void BM_RecordFrame(benchmark::State& state) {
  gHostOptions.vertexThreads = 1;
  EnsureRenderThreadIdle();
  ResetRecordingForTest();
  static FakeGuestMemory guest;
  gDevice = {};
  for (float* m : {gDevice.transforms[0], gDevice.transforms[1], gDevice.transforms[6]}) {
    for (uint32_t i = 0; i < 4; i++) m[5 * i] = 1.0f;
  }
  HostResource* backBuffer = MakeTestResource(kResourceSurface, 640, 480, 30);
  HostResource* buffer = MakeTestResource(kResourceVertexBuffer, 100 * 16 / 4, 1, 0);
  gDevice.backBuffer = backBuffer;
  gDevice.viewport = {0, 0, 640, 480, 0.0f, 1.0f};
  gDevice.vertexShader = 0x42;
  gDevice.streams[0] = {buffer, 16};
  UseWorkers(0);
  RecordedFrame* frame = FrameBeingRecorded();
  for (int warm = 0; warm < 3; warm++) {
    for (uint32_t i = 0; i < 2000; i++) RecordDraw(5, 100, nullptr, 0);
    DiscardRecordedFrame(frame);
  }
  uint32_t kilobytes = PageAllocatedKilobytes();
  for (auto _ : state) {
    for (uint32_t i = 0; i < 2000; i++) RecordDraw(5, 100, nullptr, 0);
    DiscardRecordedFrame(frame);
  }
  state.counters["page_kb_in_steady_frames"] = benchmark::Counter((double)(PageAllocatedKilobytes() - kilobytes));
  state.SetItemsProcessed(state.iterations() * 2000);
  FreeTestResource(buffer);
  FreeTestResource(backBuffer);
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMicrosecond);

// The peer: copying what those draws copy (the vertices and a record each) and nothing else.
static void BM_CopyFrameBytes(benchmark::State& state) {
  std::vector<uint8_t> vertices(100 * 16), record(kDrawRecordSize), into(2000 * (100 * 16 + kDrawRecordSize));
  for (auto _ : state) {
    uint8_t* at = into.data();
    for (uint32_t i = 0; i < 2000; i++) {
      memcpy(at, record.data(), record.size());
      memcpy(at + record.size(), vertices.data(), vertices.size());
      at += record.size() + vertices.size();
    }
    benchmark::DoNotOptimize(into.data());
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_CopyFrameBytes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
