/*
 * Settles what a recorded frame will draw before the bands read it. Finishing the vertex work
 * yields the selector, and that one value then decides which records are emptied and which command
 * ranges are blanked. These steps edit the frame in place, so they have to be over before another
 * thread walks its commands.
 */
#include "render_frame_steps.h"

#include "command_executor.h"
#include "graphics/frame_recording.h"
#include "graphics/vertex/vertex_jobs.h"

uint32_t FinishFrameVertexWork(RecordedFrame* frame, VertexWorkerContext* context) {
  uint32_t selector = 0;
  for (uint32_t i = 0; i < frame->drawCount; i++) {
    DrawRecord* record = frame->draws[i];
    if (ClaimDrawOrAwaitDone(record)) ProcessDrawVertices(context, record);
    if (record->layoutVariant != 0) selector = record->layoutVariant;
  }
  return selector;
}

uint64_t HideDrawsUnderSelector(RecordedFrame* frame, uint32_t selector) {
  uint64_t triangles = 0;
  for (uint32_t i = 0; i < frame->drawCount; i++) {
    DrawRecord* record = frame->draws[i];
    // The two values are not compared: a non-zero selector hides each record that has a non-zero
    // mark.
    if (selector != 0 && record->hiddenUnderVariant != 0) {
      record->triangleCount = 0;
      record->placedCount = 0;
      record->indexCount = 0;
    }
    triangles += record->triangleCount;
  }
  return triangles;
}

static void BlankRange(RecordedFrame* frame, uint32_t begin, uint32_t end) {
  if (end > frame->used) end = frame->used;
  for (uint32_t offset = begin; offset < end && offset + sizeof(RenderCommand) <= frame->used;) {
    RenderCommand* entry = (RenderCommand*)(frame->commands + offset);
    uint32_t size = entry->size;
    // A size of 0 would keep the walk at this offset for ever, and one past the used bytes would
    // leave the list.
    if (size < sizeof(RenderCommand) || size > frame->used - offset) break;
    // Only the kind changes; the size stays, so later walks can still step over the entry.
    entry->kind = kCmdBlank;
    offset += size;
  }
}

void BlankMarkedRanges(RecordedFrame* frame, uint32_t selector) {
  if (selector != 1) BlankRange(frame, frame->rangeBegin[1], frame->rangeEnd[1]);
  if (selector != 2) BlankRange(frame, frame->rangeBegin[2], frame->rangeEnd[2]);
  for (uint32_t i = 1; i < 3; i++) {
    frame->rangeBegin[i] = 0;
    frame->rangeEnd[i] = 0;
  }
}

uint32_t RenderBandCount(uint32_t renderThreads, uint32_t processors) {
  uint32_t asked = renderThreads != 0 ? renderThreads : processors;
  if (asked == 0) return 1;
  // With no option given, 12 processors yield 8 bands and 6 yield 6.
  return asked < kRenderBandLimit ? asked : kRenderBandLimit;
}
