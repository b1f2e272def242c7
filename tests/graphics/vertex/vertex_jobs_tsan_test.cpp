// The vertex jobs under ThreadSanitizer: one producer, eight workers, a claimer standing in for the
// render thread and one for a frame discard, ten million records in bursts with idle gaps long
// enough for the workers to fall asleep. Every record must be taken exactly once, and every burst
// must finish: a lost wake-up leaves a burst unfinished, which the watchdog reports. Built on its
// own with -fsanitize=thread, on a small platform of its own (no gtest, which the ASan build owns).
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/vertex/vertex_jobs.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

// ---- The platform the ring needs ----

HostOptions gHostOptions;

void* PageAlloc(uint32_t size) { return calloc(1, size == 0 ? 1 : size); }
int PageFree(void* address, uint32_t) {
  free(address);
  return address != nullptr;
}
uint64_t HostClockNow() {
  return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
             .count() /
         100;
}
int StartThread(ThreadRoutine routine, void* argument, uint32_t) {
  std::thread(routine, argument).detach();
  return 1;
}
void YieldThread() { std::this_thread::yield(); }
uint32_t ProcessorCount() { return 8; }

struct HostSemaphore {
  std::mutex lock;
  std::condition_variable released;
  uint64_t count;
};
HostSemaphore* SemaphoreCreate() { return new HostSemaphore(); }
void SemaphoreRelease(HostSemaphore* semaphore, uint32_t count) {
  {
    std::lock_guard<std::mutex> guard(semaphore->lock);
    semaphore->count += count;
  }
  semaphore->released.notify_all();
}
void SemaphoreWait(HostSemaphore* semaphore) {
  std::unique_lock<std::mutex> lock(semaphore->lock);
  semaphore->released.wait(lock, [semaphore] { return semaphore->count != 0; });
  semaphore->count--;
}

uint32_t StrFormat(char* buffer, uint32_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int written = vsnprintf(buffer, size, format, args);
  va_end(args);
  return written < 0 ? 0 : (uint32_t)written;
}
void LogMessage(uint32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  printf("\n");
}

// ---- Who took each record ----

enum : uint32_t { kPool = 8192, kTotal = 10000000 };

struct Taken {
  std::atomic<uint32_t> count;
};
static DrawRecord* gRecords;
static Taken gTaken[kPool];
static std::atomic<uint32_t> gByWorkers, gByGameThread, gByRenderThread, gByDiscard;

static uint32_t IndexOf(const DrawRecord* record) { return (uint32_t)(record - gRecords); }

// Stands in for the transform: notes who took the record, writes its outputs, marks it done last.
void ProcessDrawVertices(VertexWorkerContext* context, DrawRecord* record) {
  gTaken[IndexOf(record)].count.fetch_add(1, std::memory_order_relaxed);
  if (context == &gGameThreadVertexContext) {
    gByGameThread.fetch_add(1, std::memory_order_relaxed);
  } else {
    gByWorkers.fetch_add(1, std::memory_order_relaxed);
  }
  context->record = record;
  record->triangleCount = record->vertexCount / 3;
  AddVertexProcessingTime(1);
  record->claim.store(kDrawDone, std::memory_order_release);
}

// The burst the claimers may look at: records 0 to gActive - 1.
static std::atomic<uint32_t> gActive;
static std::atomic<uint32_t> gStop;
// While set, the claimers stand aside (gParked counts those that do): the single records are for
// the workers alone.
static std::atomic<uint32_t> gPause, gParked;

// True when the claimer is to stop; waits out a pause first.
static bool ClaimerStops() {
  if (gPause.load() != 0) {
    gParked.fetch_add(1);
    while (gPause.load() != 0 && gStop.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    gParked.fetch_sub(1);
  }
  return gStop.load() != 0;
}

// Takes what nobody claimed yet, as the render thread does with its frame's records; from the last
// record down, so that it meets the workers coming up.
static void RenderThreadClaimer() {
  while (!ClaimerStops()) {
    uint32_t active = gActive.load(std::memory_order_acquire);
    for (uint32_t i = active; i-- > 0;) {
      uint32_t expected = kDrawQueued;
      if (gRecords[i].claim.compare_exchange_strong(expected, kDrawClaimed, std::memory_order_acquire)) {
        gByRenderThread.fetch_add(1, std::memory_order_relaxed);
        gTaken[i].count.fetch_add(1, std::memory_order_relaxed);
        gRecords[i].triangleCount = 0;
        gRecords[i].claim.store(kDrawDone, std::memory_order_release);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

// Marks queued records done unprocessed, as a frame discard does.
static void DiscardClaimer() {
  while (!ClaimerStops()) {
    uint32_t active = gActive.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < active; i += 7) {
      uint32_t expected = kDrawQueued;
      if (gRecords[i].claim.compare_exchange_strong(expected, kDrawClaimed, std::memory_order_acquire)) {
        gByDiscard.fetch_add(1, std::memory_order_relaxed);
        gTaken[i].count.fetch_add(1, std::memory_order_relaxed);
        gRecords[i].claim.store(kDrawDone, std::memory_order_release);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(700));
  }
}

static std::atomic<uint32_t> gProgress;

// Stops the run when a burst makes no progress for 60 s: a lost wake-up or a record never done.
static void Watchdog() {
  uint32_t last = gProgress.load();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    uint32_t now = gProgress.load();
    if (now == last) {
      fprintf(stderr, "FAILED: no burst finished in 60 s (%u records so far): a lost wake-up?\n", now);
      fflush(stderr);
      _Exit(1);
    }
    last = now;
  }
}

int main() {
  gRecords = (DrawRecord*)PageAlloc(kPool * sizeof(DrawRecord));
  for (uint32_t i = 0; i < kPool; i++) gRecords[i].claim.store(kDrawDone);
  std::thread(Watchdog).detach();
  // Eight workers (the option counts the game thread); the spin of a big machine.
  StartVertexWorkersWith(8, 9);
  if (gVertexJobRing.workerCount != 8) {
    fprintf(stderr, "FAILED: %u workers started\n", gVertexJobRing.workerCount);
    return 1;
  }
  std::thread render(RenderThreadClaimer), discard(DiscardClaimer);

  uint32_t seed = 2024, queued = 0, bursts = 0, failures = 0;
  while (queued < kTotal) {
    seed = seed * 1664525u + 1013904223u;
    // Mostly big bursts; every fourth a single record right after a gap, which must wake a sleeper.
    uint32_t size = bursts % 4 == 3 ? 1 : 1 + (seed >> 8) % kPool;
    if (size > kTotal - queued) size = kTotal - queued;
    for (uint32_t i = 0; i < size; i++) {
      gTaken[i].count.store(0, std::memory_order_relaxed);
      gRecords[i].vertexCount = 3 + i % 5;
      gRecords[i].claim.store(kDrawRecording, std::memory_order_relaxed);
    }
    // The single records are for the workers alone: no claimer may take them in place of a worker
    // that was never woken.
    bool probe = bursts % 4 == 3;
    if (probe) {
      gPause.store(1);
      while (gParked.load() != 2) std::this_thread::yield();
    }
    uint32_t byWorkers = gByWorkers.load();
    gActive.store(probe ? 0 : size, std::memory_order_release);
    for (uint32_t i = 0; i < size; i++) QueueVertexJob(&gRecords[i]);
    for (uint32_t i = 0; i < size; i++) {
      while (gRecords[i].claim.load(std::memory_order_acquire) != kDrawDone) std::this_thread::yield();
    }
    gActive.store(0, std::memory_order_release);
    if (probe && gByWorkers.load() != byWorkers + 1 && failures++ < 10) {
      fprintf(stderr, "FAILED: burst %u: the single record was not taken by a worker\n", bursts);
    }
    gPause.store(0);
    for (uint32_t i = 0; i < size; i++) {
      uint32_t count = gTaken[i].count.load(std::memory_order_relaxed);
      if (count != 1 && failures++ < 10)
        fprintf(stderr, "FAILED: burst %u record %u taken %u times\n", bursts, i, count);
    }
    queued += size;
    bursts++;
    gProgress.store(queued);
    // An idle gap now and then: the workers' spin runs out and they sleep.
    if (bursts % 4 == 2 || bursts % 4 == 3) std::this_thread::sleep_for(std::chrono::microseconds(400));
  }
  gStop.store(1);
  render.join();
  discard.join();
  uint32_t total = gByWorkers.load() + gByGameThread.load() + gByRenderThread.load() + gByDiscard.load();
  printf("%u records in %u bursts: %u by the workers, %u on the game thread, %u by the render thread, %u discarded\n",
         queued,
         bursts,
         gByWorkers.load(),
         gByGameThread.load(),
         gByRenderThread.load(),
         gByDiscard.load());
  if (total != kTotal) {
    fprintf(stderr, "FAILED: %u records taken of %u\n", total, (uint32_t)kTotal);
    return 1;
  }
  if (gByWorkers.load() == 0) {
    fprintf(stderr, "FAILED: the workers took nothing\n");
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
