// The draw recorder: each of the game's draws becomes a DrawRecord in the frame being recorded, a
// self-contained copy of its state, layout, vertex streams, indices, constants and matrices in the
// frame's draw storage, announced by a CmdDraw and handed to the vertex jobs. Game thread only (the
// game's drawing thread); nothing is drawn here.
#pragma once

#include <stdint.h>

#include "draw_record.h"

enum : uint32_t {
  kDrawRecordBlockBytes = 0x2B000,  // 64 record slots
  kDrawRecordSlotBytes = 2752,
  kFirstDrawArrayCapacity = 256,
  kDrawVertexRangeLimit = 1000000,
  kDrawDropLinesLogged = 5,  // of each kind of dropped draw
  kRowBucketCount = 64,
};

void RecordDraw(uint32_t primitive, uint32_t count, const uint16_t* indices, uint32_t start);

// out = a x b for row-major 4 x 4 matrices; out may not be a or b.
void MatrixMultiply4x4(const float* a, const float* b, float* out);

// Menu rows the vertex processing saw, by screen y / 8 mod 64; the host's page input reads them.
struct RowBucket {
  float y;
  uint32_t kind;  // 0 a white row, 1 the highlight
  uint32_t frame;
};
extern RowBucket gRowBuckets[kRowBucketCount];
// Rows drawn above the newest highlight of the last few frames, or -1 without one.
int32_t CountRowsAboveNewest();

// Sums for the frame end's statistics, since it last cleared them. Game thread only.
struct DrawRecordingStatistics {
  uint64_t draws;
  uint64_t vertices;
  uint64_t programVertices;
  uint64_t recordingTime;  // 100-ns units spent in RecordDraw
};
extern DrawRecordingStatistics gDrawRecordingStatistics;

// A draw of the frame being recorded had depth test, a viewport over the whole target's width and
// a 3D projection; the frame end reads and clears it.
extern uint32_t gFullScreen3DDrawSeen;

// The race map's viewport as last recognised {x, y, width, height}, and the frame it was seen in.
struct RaceMapViewport {
  float rectangle[4];
  uint32_t frame;
  uint32_t seen;
};
extern RaceMapViewport gRaceMapViewport;

// How many records the recorder has carved so far. For the tests.
uint32_t DrawRecordsCarved();
// Forgets the dropped draws' counts, the statistics and the marks. For the tests.
void ResetDrawRecorderForTest();
