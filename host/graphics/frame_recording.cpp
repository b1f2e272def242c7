#include "frame_recording.h"

#include "graphics/software/render_thread.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

RecordedFrame gRecordedFrames[2];
uint32_t gRecordingIndex;
FrameHandOver gFrameHandOver;

void* AppendRenderCommand(uint32_t kind, uint32_t payloadSize) {
  RecordedFrame* frame = FrameBeingRecorded();
  uint32_t padded = (payloadSize + 3) & ~3u;
  uint32_t needed = frame->used + padded + 24;
  if (needed > frame->capacity) {
    uint32_t capacity = frame->capacity == 0 ? kCommandListFirstCapacity : frame->capacity * 2;
    while (capacity < needed) capacity *= 2;
    uint8_t* commands = (uint8_t*)PageAlloc(capacity);
    // The frame keeps its commands: the run stops with what ran out named.
    if (commands == nullptr) FatalError("out of memory for the frame's commands (%u KB)", capacity / 1024);
    if (frame->used != 0) MemCopy(commands, frame->commands, frame->used);
    PageFree(frame->commands, frame->capacity);
    frame->commands = commands;
    frame->capacity = capacity;
  }
  RenderCommand* entry = (RenderCommand*)(frame->commands + frame->used);
  entry->kind = kind;
  entry->size = padded + 8;
  frame->used += padded + 8;
  return entry + 1;
}

static void ClearCommandRanges(RecordedFrame* frame) {
  MemFill(frame->rangeBegin, 0, sizeof(frame->rangeBegin));
  MemFill(frame->rangeEnd, 0, sizeof(frame->rangeEnd));
}

// A dropped frame is recorded over, but the renderer must still hear of the memory freed and the
// textures loaded while it was recorded: those commands move to the front and stay.
static void KeepCarriedCommands(RecordedFrame* frame) {
  uint32_t read = 0;
  uint32_t kept = 0;
  while (read + sizeof(RenderCommand) <= frame->used) {
    const RenderCommand* entry = (const RenderCommand*)(frame->commands + read);
    uint32_t size = entry->size;
    if (size < sizeof(RenderCommand) || size > frame->used - read) break;
    if (entry->kind == kCmdFreeGuestMemory || entry->kind == kCmdUploadTextures) {
      if (kept != read) MemMove(frame->commands + kept, entry, size);
      kept += size;
    }
    read += size;
  }
  frame->used = kept;
}

void DiscardFrameDraws(RecordedFrame* frame) {
  for (uint32_t i = 0; i < frame->drawCount; i++) {
    DrawRecord* record = frame->draws[i];
    if (ClaimDrawOrAwaitDone(record)) record->claim.store(kDrawDone);
  }
  frame->drawCount = 0;
  ResetDrawStorage(ArenaOfFrame(frame));
}

void DiscardRecordedFrame(RecordedFrame* frame) {
  DiscardFrameDraws(frame);
  KeepCarriedCommands(frame);
  ClearCommandRanges(frame);
}

static void UpdateDrawMemoryFigures() {
  uint32_t records = 0;
  uint32_t kilobytes = DrawMemoryHeldKB(&records);
  SetMemoryFigure(kFigureDrawSlots, records);
  SetMemoryFigure(kFigureDrawSlotMegabytes, kilobytes / 1024);
}

void HandOverFrame(uint32_t wait, uint32_t allowDrop) {
  FrameHandOver& handOver = gFrameHandOver;
  if (handOver.renderThreadStarted.load() == 0) {
    handOver.renderThreadStarted.store(1);
    // Without it every later frame would be dropped and the first read-back would wait for ever.
    if (!StartThread(RenderThread, nullptr, kRenderThreadStack)) FatalError("could not start the render thread");
  }
  GlobalLockEnter();
  RecordedFrame* frame = FrameBeingRecorded();
  if (wait == 0 && allowDrop != 0 && handOver.rendererBusy != 0) {
    handOver.framesDropped.fetch_add(1);
    GlobalLockLeave();
    // The dropped frame is not published, so nothing else reads it: waiting here for the vertex
    // workers must not hold up every other waiter of the global lock.
    DiscardRecordedFrame(frame);
    return;
  }
  while (handOver.rendererBusy != 0) GlobalCondWait(-1);
  handOver.frameCounter++;
  frame->frameNumber = handOver.frameCounter;
  handOver.publishedFrame = frame;
  handOver.rendererBusy = 1;
  GlobalCondWakeAll();

  gRecordingIndex ^= 1;
  RecordedFrame* next = FrameBeingRecorded();
  next->used = 0;
  next->drawCount = 0;
  ResetDrawStorage(ArenaOfFrame(next));
  ClearCommandRanges(next);

  if (wait != 0) {
    while (handOver.rendererBusy != 0) GlobalCondWait(-1);
  }
  GlobalLockLeave();
  SweepDeferredFrees();
  UpdateDrawMemoryFigures();
}

void SyncHandOverFrame() {
  if (gFrameHandOver.renderThreadStarted.load() != 0) HandOverFrame(1, 0);
}

uint32_t DrawMemoryHeldKB(uint32_t* recordCount) {
  uint64_t bytes = 0;
  uint32_t records = 0;
  for (const DrawStorageArena& arena : gDrawStorageArenas) bytes += arena.committed.load(std::memory_order_relaxed);
  for (const RecordedFrame& frame : gRecordedFrames) {
    for (uint32_t i = 0; i < frame.drawCapacity; i++) records += frame.draws[i] != nullptr;
  }
  bytes += (uint64_t)kDrawRecordSize * records;
  if (recordCount != nullptr) *recordCount = records;
  return (uint32_t)(bytes >> 10);
}
