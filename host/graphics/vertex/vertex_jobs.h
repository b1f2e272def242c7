// The vertex jobs: every recorded draw is processed by exactly one thread, whichever wins its claim.
// The game's drawing thread pushes records into one lock-free ring; a small pool of worker threads
// pops them (one compare-exchange each), spinning briefly on machines with processors to spare and
// otherwise sleeping on a semaphore. The game thread processes a draw itself when there are no
// workers, when the ring is nearly full or when the draw is being debugged; the render thread
// takes whatever nobody claimed. Sleepers count themselves before their last look at the ring and
// the producer wakes one only after publishing, so no wake-up is lost.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "graphics/draw_record.h"
#include "screen_vertex.h"

struct HostSemaphore;

enum : uint32_t {
  kVertexJobSlots = 16384,
  kVertexJobMask = kVertexJobSlots - 1,
  kVertexJobMostWaiting = 16381,  // a draw is queued only while at most this many wait
  kVertexWorkerLimit = 8,
  kVertexWorkerStack = 0x40000,
  kVertexSpinPasses = 1000,
  kVertexOutputSlack = 1024,  // vertices the output buffer grows by beyond the draw's need
  kVertexLanes = 16,
};

struct VertexJobRing {
  std::atomic<DrawRecord*> slots[kVertexJobSlots];
  std::atomic<uint32_t> producer;  // written only by the game's drawing thread
  std::atomic<uint32_t> consumer;  // advanced only by compare-exchange
  std::atomic<int32_t> sleepers;   // workers about to wait or waiting on the semaphore
  HostSemaphore* semaphore;
  uint32_t spin;         // 1 with 6 or more processors
  uint32_t workerCount;  // 0 to 8
  std::atomic<uint32_t> started;
};
extern VertexJobRing gVertexJobRing;

// One thread's working record: its draw, the registers of the vertex stage and its output buffer,
// which only grows. Each register block holds 16 lanes component-major (16 x, then 16 y, z, w).
struct VertexWorkerContext {
  DrawRecord* record;
  alignas(16) float inputs[16][4];
  uint32_t inputPresent[16];
  alignas(16) float programInputs[16][4][kVertexLanes];
  alignas(16) float temporaries[12][4][kVertexLanes];
  alignas(16) float outputs[13][4][kVertexLanes];
  alignas(16) int32_t addressRegister[kVertexLanes];
  ScreenVertex* output;
  uint32_t outputCapacity;  // ScreenVertex the buffer holds
};
static_assert(offsetof(VertexWorkerContext, programInputs) % 16 == 0);
static_assert(offsetof(VertexWorkerContext, temporaries) % 16 == 0);
static_assert(offsetof(VertexWorkerContext, outputs) % 16 == 0);

// The game thread's context, for the draws it processes itself.
extern VertexWorkerContext gGameThreadVertexContext;

// The pool's size: from the processor count and --vertex-threads (0 when not given; it counts the
// game thread), and the log line's words.
struct VertexPoolPolicy {
  uint32_t workers;
  uint32_t spin;
  uint32_t makeSemaphore;  // 0 when the game thread does everything by request
  char line[64];           // what the log says of it
};
VertexPoolPolicy ChooseVertexPool(uint32_t processors, uint32_t vertexThreads);

// Sets the pool up once: the first draw of the run calls it.
void StartVertexWorkers();
// The same with the processor count and option given.
void StartVertexWorkersWith(uint32_t processors, uint32_t vertexThreads);

// Queues a complete record, or processes it at once on this (the game's drawing) thread.
void QueueVertexJob(DrawRecord* record);

// One pop: the record, or null when the ring was empty or its slot held none.
DrawRecord* PopVertexJob();

// A worker thread's routine; never returns.
void VertexWorker(void* context);

// Processes one claimed record (its claim already 1) and marks it done, last.
void ProcessDrawVertices(VertexWorkerContext* context, DrawRecord* record);

// The run's total of vertex-processing time (100-ns units), summed by every processing thread.
extern std::atomic<uint64_t> gVertexProcessingTime;
void AddVertexProcessingTime(uint64_t duration);
