// The software rasterizer: one screen-space triangle into the current render target and its depth
// buffer through the fixed-function pixel pipeline of its DrawState. Every call draws only the rows of
// band t of N (row y belongs to band (y >> 4) mod N), so the band threads share a command list
// without locks.
#pragma once

#include <stdint.h>

#include <atomic>

#include "graphics/draw_state.h"
#include "graphics/vertex/screen_vertex.h"

struct RecordedFrame;
enum TargetKind : uint8_t;  // raster_span.h

// The entry point of the executor: squeezes the triangle horizontally first under --test-placement.
void DrawTriangleSqueezed(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1,
                          const ScreenVertex* v2, uint32_t attributeCount, uint32_t band, uint32_t bandCount);
void RasterizeTriangle(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1, const ScreenVertex* v2,
                       uint32_t attributeCount, uint32_t band, uint32_t bandCount);

// How a target of the Xbox format is written, and the one warning for each format it refuses; the
// clear and the triangles both follow them.
TargetKind TargetKindOf(uint32_t format);
void WarnRefusedFormat(uint32_t format);

// The rows [rowBegin, rowEnd) of band t alone, for the executor that draws a band strip by strip
// (whose caller counts the triangle once, and the pixels it returns once per band and frame: one
// shared counter added to per strip is a cache line the bands pass around). Pixel for pixel what the
// whole call draws in those rows.
struct RowWindow {
  int32_t begin, end;
};
uint32_t DrawTriangleSqueezedRows(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1,
                                  const ScreenVertex* v2, uint32_t attributeCount, uint32_t band, uint32_t bandCount,
                                  RowWindow rows);

// The same in two steps, for an executor that draws one triangle in several windows: everything the
// triangle settles once, over all its rows (false: nothing to draw), then the rows of one window.
// The set-up points into *state, which must outlive it; a state the placement squeezes gets a
// squeezed copy per call, so it goes through DrawTriangleSqueezedRows.
struct TriangleSetup;  // raster_span.h
bool PlacementSqueezes(const DrawState* state);
bool SetUpTriangle(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1, const ScreenVertex* v2,
                   uint32_t attributeCount, uint32_t band, uint32_t bandCount, TriangleSetup* setup);
uint32_t DrawSetUpRows(const TriangleSetup* setup, RowWindow rows);  // the pixels written

// Builds the smaller levels of every stage picture the frame's states name, once the frame's vertex
// work is finished and before the bands draw. Render thread only.
void PrepareFrameStagePictures(RecordedFrame* frame);

// Statistics: shared by every band thread, relaxed and not exact.
struct alignas(64) RasterizerStatistics {
  std::atomic<uint32_t> trianglesEntered;
  std::atomic<uint64_t> pixelsWritten;
};
extern RasterizerStatistics gRasterizerStatistics;
