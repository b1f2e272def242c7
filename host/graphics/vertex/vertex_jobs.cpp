#include "vertex_jobs.h"

#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

VertexJobRing gVertexJobRing;
VertexWorkerContext gGameThreadVertexContext;

static const char kPoolLine[] = "render: vertex processing on %u worker thread%s%s";

VertexPoolPolicy ChooseVertexPool(uint32_t processors, uint32_t vertexThreads) {
  VertexPoolPolicy policy = {};
  if (vertexThreads == 1) {
    StrFormat(policy.line, sizeof(policy.line), kPoolLine, 0u, "s", " (game thread)");
    return policy;
  }
  uint32_t named;  // the count the line's plural follows
  if (vertexThreads != 0) {
    named = vertexThreads - 1;
    policy.workers = named < kVertexWorkerLimit ? named : kVertexWorkerLimit;
  } else {
    policy.workers = processors < 4 ? 1 : processors < 6 ? processors - 2 : 4;
    named = policy.workers;
  }
  policy.spin = processors >= 6;
  policy.makeSemaphore = 1;
  StrFormat(policy.line, sizeof(policy.line), kPoolLine, policy.workers, named == 1 ? "" : "s", "");
  return policy;
}

// Runs on every draw: once the pool is up, only a plain load (the processor count asks the system).
void StartVertexWorkers() {
  if (gVertexJobRing.started.load(std::memory_order_acquire) != 0) return;
  StartVertexWorkersWith(ProcessorCount(), gHostOptions.vertexThreads);
}

void StartVertexWorkersWith(uint32_t processors, uint32_t vertexThreads) {
  VertexJobRing& ring = gVertexJobRing;
  if (ring.started.exchange(1) != 0) return;
  VertexPoolPolicy policy = ChooseVertexPool(processors, vertexThreads);
  if (policy.makeSemaphore != 0) ring.semaphore = SemaphoreCreate();
  ring.spin = policy.spin;
  uint32_t started = 0;
  // Without a semaphore no worker could sleep: the game thread keeps the work.
  for (uint32_t i = 0; ring.semaphore != nullptr && i < policy.workers; i++) {
    auto* context = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
    if (context == nullptr) break;
    if (!StartThread(VertexWorker, context, kVertexWorkerStack)) {
      PageFree(context, sizeof(VertexWorkerContext));
      break;
    }
    started++;
  }
  ring.workerCount = started;
  if (started != policy.workers) {
    // Fewer than the policy's: the line tells how many really run.
    StrFormat(policy.line, sizeof(policy.line), kPoolLine, started, started == 1 ? "" : "s", "");
  }
  LogMessage(kLogInfo, "%s", policy.line);
}

void QueueVertexJob(DrawRecord* record) {
  VertexJobRing& ring = gVertexJobRing;
  uint32_t producer = ring.producer.load(std::memory_order_relaxed);
  uint32_t waiting = producer - ring.consumer.load(std::memory_order_acquire);
  if (ring.workerCount == 0 || record->debugDraw != 0 || waiting > kVertexJobMostWaiting) {
    record->claim.store(kDrawClaimed, std::memory_order_relaxed);
    ProcessDrawVertices(&gGameThreadVertexContext, record);
    return;
  }
  record->claim.store(kDrawQueued, std::memory_order_release);
  ring.slots[producer & kVertexJobMask].store(record, std::memory_order_relaxed);
  // A full barrier: a worker that counted itself a sleeper either sees this job or is woken.
  ring.producer.exchange(producer + 1, std::memory_order_seq_cst);
  if (ring.sleepers.load(std::memory_order_seq_cst) != 0) SemaphoreRelease(ring.semaphore, 1);
}

DrawRecord* PopVertexJob() {
  VertexJobRing& ring = gVertexJobRing;
  uint32_t consumer = ring.consumer.load(std::memory_order_seq_cst);
  for (;;) {
    uint32_t producer = ring.producer.load(std::memory_order_seq_cst);
    if (consumer == producer) return nullptr;
    if (ring.consumer.compare_exchange_weak(consumer, consumer + 1, std::memory_order_seq_cst)) break;
  }
  return ring.slots[consumer & kVertexJobMask].exchange(nullptr, std::memory_order_acquire);
}

static inline void PauseProcessor() {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_ia32_pause();
#endif
}

// Spins a while before sleeping, trying the ring every 16th pause.
static DrawRecord* SpinForJob() {
  for (uint32_t pass = 0; pass < kVertexSpinPasses; pass++) {
    PauseProcessor();
    if ((pass & 15) == 15) {
      if (DrawRecord* record = PopVertexJob()) return record;
    }
  }
  return nullptr;
}

void VertexWorker(void* argument) {
  auto* context = (VertexWorkerContext*)argument;
  VertexJobRing& ring = gVertexJobRing;
  // The sampling profiler would take the thread's name here ("vertex worker") once it exists.
  for (;;) {
    DrawRecord* record = PopVertexJob();
    if (record == nullptr && ring.spin != 0) record = SpinForJob();
    if (record == nullptr) {
      ring.sleepers.fetch_add(1, std::memory_order_seq_cst);
      record = PopVertexJob();
      if (record == nullptr) {
        SemaphoreWait(ring.semaphore);
        ring.sleepers.fetch_sub(1, std::memory_order_seq_cst);
        continue;
      }
      ring.sleepers.fetch_sub(1, std::memory_order_seq_cst);
    }
    // A record another thread claimed first (the render thread, a frame discard) is skipped.
    uint32_t expected = kDrawQueued;
    if (record->claim.compare_exchange_strong(expected, kDrawClaimed, std::memory_order_acquire)) {
      ProcessDrawVertices(context, record);
    }
  }
}

std::atomic<uint64_t> gVertexProcessingTime;

void AddVertexProcessingTime(uint64_t duration) {
  uint64_t total = gVertexProcessingTime.load(std::memory_order_relaxed);
  while (!gVertexProcessingTime.compare_exchange_weak(total, total + duration, std::memory_order_relaxed)) {}
}
