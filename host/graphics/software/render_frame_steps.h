// The render thread's steps around the drawing that need no system service: finishing a frame's
// vertex work, the range selector with its hidden draws and blanked ranges, and the band count.
#pragma once

#include <stdint.h>

struct RecordedFrame;
struct VertexWorkerContext;

// Claims and processes each record nobody claimed, waits for the others to be done, and returns the
// frame's range selector (the last non-zero one of its records).
uint32_t FinishFrameVertexWork(RecordedFrame* frame, VertexWorkerContext* context);

// With a selector, the records hidden under it draw nothing. Returns the triangles of all records.
uint64_t HideDrawsUnderSelector(RecordedFrame* frame, uint32_t selector);

// Selector 1 blanks range 2, selector 2 range 1, anything else both; then both ranges are cleared.
void BlankMarkedRanges(RecordedFrame* frame, uint32_t selector);

// --render-threads (0: not given) or the processor count, at most 8; 1 for 0.
uint32_t RenderBandCount(uint32_t renderThreads, uint32_t processors);
