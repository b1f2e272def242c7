// The software renderer's command executor: one band's share of a frame's command list. Row y
// belongs to band (y >> 4) mod N, for clears and triangles alike, so the band threads draw the same
// list at once without locks.
#pragma once

#include <stdint.h>

#include "graphics/render_commands.h"

struct RecordedFrame;

enum : uint32_t { kRenderBandLimit = 8, kRenderBandRows = 16 };

inline bool RowInBand(int32_t y, uint32_t band, uint32_t bandCount) {
  if (bandCount < 2) return true;
  return (y >> 4) % (int32_t)bandCount == (int32_t)band;
}

// Draws kinds 1, 2, 3 and 8 of the frame's list into the rows of band t; every other kind is skipped.
void ExecuteCommandList(const RecordedFrame* frame, uint32_t band, uint32_t bandCount);

// The render thread's faster form of the bands: with N threads, PrepareClaimedStrips bins the frame
// once (before the threads are released, which orders it for them) and every one of the N threads
// then runs ExecuteClaimedStrips: the triangles are set up once, shared out in small runs, and the
// strips (a thread's share of the rows left: up to 64 rows, fewer as the frame's last rows near)
// are taken one by one as threads come free, on a small target each thread's from rows of its own
// first (no thread waits for another: a triangle not yet set up when a strip meets it is set up for
// that strip). The pixels are those of the bands (each row drawn by one thread, in list order).
// Null when there is no room, or for a frame of more items or taller targets than the shared
// set-ups take: the threads then draw the fixed bands.
struct StripClaims;
StripClaims* PrepareClaimedStrips(const RecordedFrame* frame, uint32_t threads);
void ExecuteClaimedStrips(StripClaims* claims, uint32_t thread);  // thread: 0 .. N - 1, each once

// One CmdClear: each rectangle cut to the clear area (the area alone without rectangles), colour
// into the target in its own layout (R5G6B5 for formats 5 and 17, the encoders' layout for the other
// 16-bit ones; formats the rasterizer refuses get no colour), depth into the host's float buffer.
void ExecuteClear(const CmdClearPayload* clear, uint32_t band, uint32_t bandCount);

inline uint16_t ToR5G6B5(uint32_t colour) {
  return (uint16_t)(((colour >> 8) & 0xF800) | ((colour >> 5) & 0x7E0) | ((colour >> 3) & 0x1F));
}
