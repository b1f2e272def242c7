// The two recorded frames (the double buffer), the append of render commands, the hand-over to the
// render thread with its drop rule, the discard of a frame's draws, and the deferred freeing of
// memory that a frame in flight may still read.
#pragma once

#include <stdint.h>

#include <atomic>

#include "draw_record.h"
#include "draw_storage.h"
#include "render_commands.h"

struct HostResource;

struct RecordedFrame {
  uint8_t* commands;  // null until the first append
  uint32_t used;
  uint32_t capacity;
  uint32_t frameNumber;  // given at hand-over
  DrawRecord** draws;
  uint32_t drawCount;
  uint32_t drawCapacity;  // entries at and above the count keep their records for reuse
  // Entries 1 and 2: two alternative command ranges marked by the frame end; entry 0 stays 0.
  uint32_t rangeBegin[3];
  uint32_t rangeEnd[3];
};

extern RecordedFrame gRecordedFrames[2];
extern uint32_t gRecordingIndex;  // the frame being recorded; game thread only

inline RecordedFrame* FrameBeingRecorded() { return &gRecordedFrames[gRecordingIndex]; }
inline DrawStorageArena* ArenaOfFrame(const RecordedFrame* frame) {
  return &gDrawStorageArenas[frame == &gRecordedFrames[1] ? 1 : 0];
}
// The arena a draw record's storage comes from, or null for a record without one.
inline DrawStorageArena* DrawStorageArenaOf(const DrawRecord* record) {
  return record->arena - 1 < 2 ? &gDrawStorageArenas[record->arena - 1] : nullptr;
}

// Shared with the render thread; everything but the started flag and the dropped count changes
// only under the global lock.
struct FrameHandOver {
  std::atomic<uint8_t> renderThreadStarted;
  uint32_t rendererBusy;
  RecordedFrame* publishedFrame;
  uint32_t frameCounter;  // numbers given to published frames
  uint32_t finishedFrameNumber;
  std::atomic<uint32_t> framesDropped;
};
extern FrameHandOver gFrameHandOver;

enum : uint32_t { kCommandListFirstCapacity = 0x100000, kRenderThreadStack = 0x100000 };

// Returns the payload, not cleared. Game thread only.
void* AppendRenderCommand(uint32_t kind, uint32_t payloadSize);

void HandOverFrame(uint32_t wait, uint32_t allowDrop);
// Waits for the renderer to finish everything recorded so far, once it has been started.
void SyncHandOverFrame();

// Marks every draw record of the frame done, waiting for those another thread is processing, and
// empties its arena. The command list is left to the caller.
void DiscardFrameDraws(RecordedFrame* frame);
// Records the frame over as a dropped one is: its draws discarded, its commands gone but for the
// frees and uploads the renderer must still hear of.
void DiscardRecordedFrame(RecordedFrame* frame);

// Frees pages that a frame in flight may still read.
void FreeGuestMemory(void* pointer, uint32_t size);
// Frees the deferred entries of frames the renderer has finished. Takes the global lock.
void SweepDeferredFrees();
uint32_t DeferredFreeCount();

// Kilobytes held by both arenas and the draw records; the number of records goes to recordCount.
uint32_t DrawMemoryHeldKB(uint32_t* recordCount);

// Recorders of the game's Clear, of pixel blocks copied onto a target, and of read-backs.
void RecordClear(uint32_t count, const ClearRectangle* rectangles, uint32_t flags, uint32_t colour, float z,
                 uint32_t stencil);
void RecordCopyPixels(HostResource* target, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                      uint32_t blockWidth, uint32_t blockHeight, const uint32_t* pixels);
void RecordReadBack(HostResource* surface);
