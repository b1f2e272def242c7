#include "command_executor.h"

#include <atomic>
#include <new>

#include "graphics/draw_record.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/resource_pixels.h"
#include "raster_span.h"
#include "rasterizer.h"
#include "runtime/platform.h"

// The build's SSE2 baseline turns these into 16-byte stores; alignment 4 is all a row promises.
typedef uint32_t Store32x4 __attribute__((vector_size(16), aligned(4)));
typedef uint16_t Store16x8 __attribute__((vector_size(16), aligned(2)));

static void FillRow32(uint32_t* row, uint32_t count, uint32_t value) {
  Store32x4 quad = {value, value, value, value};
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) *(Store32x4*)(row + i) = quad;
  for (; i < count; i++) row[i] = value;
}

static void FillRow16(uint16_t* row, uint32_t count, uint16_t value) {
  Store16x8 eight = {value, value, value, value, value, value, value, value};
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) *(Store16x8*)(row + i) = eight;
  for (; i < count; i++) row[i] = value;
}

static void FillRowFloat(float* row, uint32_t count, float value) {
  uint32_t bits;
  __builtin_memcpy(&bits, &value, 4);
  FillRow32((uint32_t*)row, count, bits);
}

// Asks for a line about to be written in the state writing wants (prefetchw), so the stores that
// come find it theirs rather than another processor's, which read it last frame. A prefetch never
// faults, so the line may lie past an array's end. The baseline target has no builtin for it.
static inline void PrefetchForWrite(const void* line) { __asm__ volatile("prefetchw %0" ::"m"(*(const char*)line)); }

static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

static void ClearBox(const CmdClearPayload* clear, const int32_t box[4], uint32_t band, uint32_t bandCount,
                     RowWindow rows) {
  // The area comes from the clipped viewport; the target's own size bounds it once more.
  int32_t x0 = Max(box[0], 0), y0 = Max(Max(box[1], 0), rows.begin);
  int32_t x1 = Min(box[2], (int32_t)clear->targetWidth);
  int32_t y1 = Min(Min(box[3], (int32_t)clear->targetHeight), rows.end);
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t count = (uint32_t)(x1 - x0);
  bool colour = (clear->flags & 0xF0) != 0 && clear->targetData != 0;
  bool depth = (clear->flags & 1) != 0 && clear->depthBuffer != 0 && (int32_t)clear->depthRowLength >= x1;
  // Each target in its own layout, as the triangles write it: 32 bits only into 32-bit rows.
  TargetKind kind = TargetKindOf(clear->targetFormat);
  if (colour && kind == kTargetRefused) {
    WarnRefusedFormat(clear->targetFormat);
    colour = false;
  }
  bool wide = kind == kTarget32;
  uint16_t narrow = 0;
  if (kind == kTarget565) narrow = ToR5G6B5(clear->colour);
  if (kind == kTargetOther16) {
    uint8_t encoded[2] = {0, 0};
    EncodePixel(0, encoded, clear->targetFormat, clear->colour);
    narrow = (uint16_t)(encoded[0] | encoded[1] << 8);
  }
  uint8_t* pixels = AtAddress<uint8_t>(clear->targetData);
  float* depths = AtAddress<float>(clear->depthBuffer);
  for (int32_t y = y0; y < y1; y++) {
    if (!RowInBand(y, band, bandCount)) continue;
    uint8_t* row = pixels + (uint32_t)y * clear->targetPitch;
    if (colour && !wide) FillRow16((uint16_t*)row + x0, count, narrow);
    if (colour && wide) FillRow32((uint32_t*)row + x0, count, clear->colour);
    if (depth) FillRowFloat(depths + (uint32_t)y * clear->depthRowLength + x0, count, clear->depth);
  }
}

static void ExecuteClearRows(const CmdClearPayload* clear, uint32_t band, uint32_t bandCount, RowWindow rows) {
  const int32_t* area = clear->area;
  uint32_t count = clear->rectangleCount < kClearRectangleLimit ? clear->rectangleCount : kClearRectangleLimit;
  if (count == 0) {
    ClearBox(clear, area, band, bandCount, rows);
    return;
  }
  for (uint32_t i = 0; i < count; i++) {
    const ClearRectangle& r = clear->rectangles[i];
    int32_t box[4] = {Max(area[0], r.x1), Max(area[1], r.y1), Min(area[2], r.x2), Min(area[3], r.y2)};
    ClearBox(clear, box, band, bandCount, rows);
  }
}

void ExecuteClear(const CmdClearPayload* clear, uint32_t band, uint32_t bandCount) {
  ExecuteClearRows(clear, band, bandCount, RowWindow{INT32_MIN, INT32_MAX});
}

// ---- Strip by strip ----

// A band draws its rows one 16-row strip at a time: every item of the list that reaches the strip,
// in list order, then the next strip. Each pixel meets the same items in the same order as in one
// pass over the list, but a strip's rows of the target and depth buffer stay in the cache while the
// frame's triangles go over them, where one pass would take each triangle's rows from memory. The
// items are binned once per band with their row ranges, so a strip skips what misses it at the cost
// of a comparison. A triangle that reaches more than one of the band's strips is set up once, at its
// first strip, and drawn from that set-up in the others.
struct BandItem {
  const void* payload;     // the triangle's three vertices, or the CmdClearPayload
  const DrawState* state;  // null for a clear
  uint32_t attributeCount;
  int32_t rowBegin, rowEnd;  // a superset of the rows it can touch
  uint32_t setup;            // its kept set-up + 1, or 0: set up at each strip
  uint32_t setupStatus;      // of the kept one: kSetupPending, kSetupReady or kSetupEmpty
};

enum : uint32_t { kSetupPending, kSetupReady, kSetupEmpty };

// One per band, used only by that band's thread (a cache line of its own: binning writes the count
// per item); grown when a frame needs more, never per frame.
struct alignas(64) BandItems {
  BandItem* items;
  uint32_t count, capacity;
  uint32_t failed;  // growing failed: the band draws in one pass
  TriangleSetup* setups;
  uint32_t setupCount, setupCapacity;
  uint32_t setupsFailed;  // growing failed: the rest are set up at each strip
  uint32_t setUpInCells;  // the claimed frame's items: their set-ups go to its cells, none kept here
  // With setUpInCells a triangle's rows are those its state's clip allows (found exactly when it is
  // set up, not while binning); these bound the rows of every item of the frame.
  int32_t lowestRow, highestRow;
  uint32_t widestRow;  // the widest target of the frame's items, in pixels
};
static BandItems gBandItems[kRenderBandLimit];

static bool Reserve(BandItems* bin, uint32_t needed) {
  if (needed <= bin->capacity) return true;
  if (bin->failed != 0) return false;
  uint32_t capacity = bin->capacity != 0 ? bin->capacity : 4096;
  while (capacity < needed && capacity < (1u << 24)) capacity *= 2;
  if (capacity < needed) return false;
  BandItem* items = (BandItem*)PageAlloc(capacity * (uint32_t)sizeof(BandItem));
  if (items == nullptr) {
    bin->failed = 1;
    return false;
  }
  if (bin->count != 0) __builtin_memcpy(items, bin->items, bin->count * sizeof(BandItem));
  if (bin->items != nullptr) PageFree(bin->items, bin->capacity * (uint32_t)sizeof(BandItem));
  bin->items = items;
  bin->capacity = capacity;
  return true;
}

// A place for one more kept set-up this frame, or 0. Only the drawing fills them, so growing
// copies nothing.
static uint32_t TakeSetup(BandItems* bin) {
  if (bin->setupCount == bin->setupCapacity) {
    if (bin->setupsFailed != 0 || bin->setupCapacity >= (1u << 20)) return 0;
    uint32_t capacity = bin->setupCapacity != 0 ? 2 * bin->setupCapacity : 1024;
    TriangleSetup* setups = (TriangleSetup*)PageAlloc(capacity * (uint32_t)sizeof(TriangleSetup));
    if (setups == nullptr) {
      bin->setupsFailed = 1;
      return 0;
    }
    if (bin->setups != nullptr) PageFree(bin->setups, bin->setupCapacity * (uint32_t)sizeof(TriangleSetup));
    bin->setups = setups;
    bin->setupCapacity = capacity;
  }
  return ++bin->setupCount;
}

// The rows a triangle can reach, widened by a row each way for the snap to 1/256 pixel; empty for
// what the rasterizer does not draw (positions out of range or not numbers).
static bool TriangleRows(const ScreenVertex* v, const DrawState* state, int32_t* begin, int32_t* end) {
  float y0 = v[0].values[1], y1 = v[1].values[1], y2 = v[2].values[1];
  float low = y0 < y1 ? (y0 < y2 ? y0 : y2) : (y1 < y2 ? y1 : y2);
  float high = y0 > y1 ? (y0 > y2 ? y0 : y2) : (y1 > y2 ? y1 : y2);
  if (!(low > -1048576.0f && high < 1048576.0f)) return false;
  // Truncation is at most one row off the floor, which the margin takes up.
  int32_t first = (int32_t)low - 2, last = (int32_t)high + 2;
  int32_t clip0 = Max(state->viewportRect[1], 0), clip1 = Min(state->viewportRect[3], (int32_t)state->targetHeight);
  *begin = Max(first, clip0);
  *end = Min(last, clip1);
  return *begin < *end;
}

// Whether rows [begin, end) reach a strip of band t of N (rows from 0 up).
static bool ReachesBand(int32_t begin, int32_t end, uint32_t band, uint32_t bandCount) {
  if (bandCount < 2) return true;
  uint32_t first = (uint32_t)begin >> 4, last = (uint32_t)(end - 1) >> 4;
  if (last - first + 1 >= bandCount) return true;
  return (band + bandCount - first % bandCount) % bandCount <= last - first;
}

// Whether rows [begin, end) reach two strips or more of band t of N.
static bool ReachesBandTwice(int32_t begin, int32_t end, uint32_t band, uint32_t bandCount) {
  uint32_t stride = bandCount >= 2 ? bandCount : 1, own = bandCount >= 2 ? band : 0;
  uint32_t first = (uint32_t)begin >> 4, last = (uint32_t)(end - 1) >> 4;
  uint32_t firstOwn = first + (own + stride - first % stride) % stride;
  return firstOwn <= last && last - firstOwn >= stride;
}

static bool AddTriangles(BandItems* bin, const ScreenVertex* vertices, uint32_t count, const DrawState* state,
                         uint32_t attributeCount, uint32_t band, uint32_t bandCount) {
  if (!Reserve(bin, bin->count + count)) return false;
  if (bin->setUpInCells != 0) {
    // The claimed frame's binning reads no vertex: the threads that set the triangles up find their
    // rows, in parallel. Until then each stands for every row of its clip.
    int32_t clip0 = Max(state->viewportRect[1], 0), clip1 = Min(state->viewportRect[3], (int32_t)state->targetHeight);
    if (clip0 >= clip1) return true;
    bin->lowestRow = Min(bin->lowestRow, clip0);
    bin->highestRow = Max(bin->highestRow, clip1);
    if (state->targetWidth > bin->widestRow) bin->widestRow = state->targetWidth;
    for (uint32_t i = 0; i < count; i++) {
      PrefetchForWrite((const char*)&bin->items[bin->count] + 512);
      BandItem* item = &bin->items[bin->count++];
      item->payload = vertices + 3 * i;
      item->state = state;
      item->attributeCount = attributeCount;
      item->rowBegin = clip0;
      item->rowEnd = clip1;
      item->setup = 0;
      item->setupStatus = kSetupPending;
    }
    return true;
  }
  for (uint32_t i = 0; i < count; i++) {
    BandItem* item = &bin->items[bin->count];
    if (!TriangleRows(vertices + 3 * i, state, &item->rowBegin, &item->rowEnd)) continue;
    if (!ReachesBand(item->rowBegin, item->rowEnd, band, bandCount)) continue;
    item->payload = vertices + 3 * i;
    item->state = state;
    item->attributeCount = attributeCount;
    item->setup = 0;
    item->setupStatus = kSetupPending;
    // A squeezed triangle's set-up would point at a copy of its state that does not outlive the call.
    if (ReachesBandTwice(item->rowBegin, item->rowEnd, band, bandCount) && !PlacementSqueezes(state)) {
      item->setup = TakeSetup(bin);
    }
    bin->count++;
  }
  return true;
}

static bool AddClear(BandItems* bin, const CmdClearPayload* clear) {
  if (!Reserve(bin, bin->count + 1)) return false;
  BandItem* item = &bin->items[bin->count++];
  item->payload = clear;
  item->state = nullptr;
  item->attributeCount = 0;
  item->setup = 0;
  item->setupStatus = kSetupPending;
  item->rowBegin = 0;
  item->rowEnd = (int32_t)(clear->targetHeight < 0x7FFFFFFF ? clear->targetHeight : 0x7FFFFFFF);
  bin->lowestRow = Min(bin->lowestRow, item->rowBegin);
  bin->highestRow = Max(bin->highestRow, item->rowEnd);
  if (clear->targetWidth > bin->widestRow) bin->widestRow = clear->targetWidth;
  return true;
}

// The drawing commands of a list in order (kinds 1, 2, 3 and 8; the rest skipped): visit.Triangles
// (vertices, count, state, attribute count) for a CmdTriangle under a state or a CmdDraw's record,
// visit.Clear (payload) for a CmdClear. A damaged list ends at the damage; a visit returning false
// ends the walk, and so does WalkDrawingCommands (true when the list was walked to its end).
template <typename Visit>
static bool WalkDrawingCommands(const RecordedFrame* frame, Visit& visit) {
  const CmdDrawStatePayload* current = nullptr;
  const uint8_t* commands = frame->commands;
  uint32_t used = frame->used;
  for (uint32_t offset = 0; offset + sizeof(RenderCommand) <= used;) {
    const RenderCommand* entry = (const RenderCommand*)(commands + offset);
    uint32_t size = entry->size;
    if (size < sizeof(RenderCommand) || size > used - offset) break;  // a damaged list ends here
    const void* payload = entry + 1;
    uint32_t payloadSize = size - sizeof(RenderCommand);
    switch (entry->kind) {
      case kCmdDrawState:
        if (payloadSize >= sizeof(CmdDrawStatePayload)) current = (const CmdDrawStatePayload*)payload;
        break;
      case kCmdTriangle:
        if (current != nullptr && payloadSize >= sizeof(CmdTrianglePayload)) {
          const ScreenVertex* vertices = ((const CmdTrianglePayload*)payload)->vertices;
          if (!visit.Triangles(vertices, 1, &current->state, current->attributeCount)) return false;
        }
        break;
      case kCmdClear:
        if (payloadSize >= sizeof(CmdClearPayload) && !visit.Clear((const CmdClearPayload*)payload)) return false;
        break;
      case kCmdDraw:
        if (payloadSize >= sizeof(CmdDrawPayload)) {
          const DrawRecord* record = AtAddress<const DrawRecord>(((const CmdDrawPayload*)payload)->record);
          const ScreenVertex* vertices = record != nullptr ? AtAddress<const ScreenVertex>(record->triangles) : nullptr;
          if (vertices != nullptr &&
              !visit.Triangles(vertices, record->triangleCount, &record->state, record->attributeCount)) {
            return false;
          }
        }
        current = nullptr;
        break;
      default: break;
    }
    offset += size;
  }
  return true;
}

// Fills the band's items from the list; false when they would not fit (nothing is drawn yet).
static bool BinCommandList(const RecordedFrame* frame, uint32_t band, uint32_t bandCount, BandItems* bin,
                           uint32_t* triangles) {
  bin->count = 0;
  bin->setupCount = 0;
  bin->lowestRow = INT32_MAX;
  bin->highestRow = 0;
  bin->widestRow = 0;
  *triangles = 0;
  struct Binning {
    BandItems* bin;
    uint32_t band, bandCount;
    uint32_t* triangles;
    bool Triangles(const ScreenVertex* vertices, uint32_t count, const DrawState* state, uint32_t attributeCount) {
      *triangles += count;
      return AddTriangles(bin, vertices, count, state, attributeCount, band, bandCount);
    }
    bool Clear(const CmdClearPayload* clear) { return AddClear(bin, clear); }
  } binning = {bin, band, bandCount, triangles};
  return WalkDrawingCommands(frame, binning);
}

// Returns the pixels written.
static uint32_t DrawStrips(BandItems* bin, uint32_t band, uint32_t bandCount) {
  int32_t lowest = INT32_MAX, highest = 0;
  for (uint32_t i = 0; i < bin->count; i++) {
    lowest = Min(lowest, bin->items[i].rowBegin);
    highest = Max(highest, bin->items[i].rowEnd);
  }
  if (lowest >= highest) return 0;
  // With N below 2 every row is band 0's; with N of 2 or more band t owns strips t, t + N, ...
  uint32_t stride = bandCount >= 2 ? bandCount : 1;
  if (bandCount >= 2 && band >= bandCount) return 0;
  uint32_t pixels = 0;
  uint32_t own = bandCount >= 2 ? band : 0;
  int32_t strip = lowest / (int32_t)kRenderBandRows;
  strip += (int32_t)((own + stride - (uint32_t)strip % stride) % stride);
  for (; strip * (int32_t)kRenderBandRows < highest; strip += (int32_t)stride) {
    RowWindow rows = {strip * (int32_t)kRenderBandRows, (strip + 1) * (int32_t)kRenderBandRows};
    auto reaches = [&](uint32_t i) { return bin->items[i].rowBegin < rows.end && bin->items[i].rowEnd > rows.begin; };
    uint32_t next = 0;
    while (next < bin->count && !reaches(next)) next++;
    while (next < bin->count) {
      uint32_t i = next;
      for (next = i + 1; next < bin->count && !reaches(next); next++) {}
      // The next triangle to be set up here has its vertices asked for while this item draws.
      if (next < bin->count && bin->items[next].state != nullptr && bin->items[next].setupStatus == kSetupPending) {
        const char* vertices = (const char*)bin->items[next].payload;
        for (uint32_t line = 0; line < 3 * sizeof(ScreenVertex); line += 64) __builtin_prefetch(vertices + line);
      }
      BandItem* item = &bin->items[i];
      if (item->state == nullptr) {
        ExecuteClearRows((const CmdClearPayload*)item->payload, band, bandCount, rows);
        continue;
      }
      const ScreenVertex* v = (const ScreenVertex*)item->payload;
      if (item->setup == 0) {
        pixels +=
            DrawTriangleSqueezedRows(&v[0], item->state, &v[1], &v[2], item->attributeCount, band, bandCount, rows);
        continue;
      }
      TriangleSetup* setup = &bin->setups[item->setup - 1];
      if (item->setupStatus == kSetupPending) {
        bool drawn = SetUpTriangle(&v[0], item->state, &v[1], &v[2], item->attributeCount, band, bandCount, setup);
        item->setupStatus = drawn ? kSetupReady : kSetupEmpty;
      }
      if (item->setupStatus == kSetupReady) pixels += DrawSetUpRows(setup, rows);
    }
  }
  return pixels;
}

// ---- In one pass ----

static void ExecuteInOnePass(const RecordedFrame* frame, uint32_t band, uint32_t bandCount) {
  struct Drawing {
    uint32_t band, bandCount;
    bool Triangles(const ScreenVertex* vertices, uint32_t count, const DrawState* state, uint32_t attributeCount) {
      for (uint32_t i = 0; i < count; i++) {
        const ScreenVertex* v = vertices + 3 * i;
        DrawTriangleSqueezed(&v[0], state, &v[1], &v[2], attributeCount, band, bandCount);
      }
      return true;
    }
    bool Clear(const CmdClearPayload* clear) {
      ExecuteClear(clear, band, bandCount);
      return true;
    }
  } drawing = {band, bandCount};
  WalkDrawingCommands(frame, drawing);
}

void ExecuteCommandList(const RecordedFrame* frame, uint32_t band, uint32_t bandCount) {
  if (frame->commands == nullptr) return;
  BandItems* bin = band < kRenderBandLimit && bandCount <= kRenderBandLimit ? &gBandItems[band] : nullptr;
  uint32_t triangles = 0;
  if (bin == nullptr || !BinCommandList(frame, band, bandCount, bin, &triangles)) {
    ExecuteInOnePass(frame, band, bandCount);
    return;
  }
  gRasterizerStatistics.trianglesEntered.fetch_add(triangles, std::memory_order_relaxed);
  uint32_t pixels = DrawStrips(bin, band, bandCount);
  if (pixels != 0) gRasterizerStatistics.pixelsWritten.fetch_add(pixels, std::memory_order_relaxed);
}

// ---- Strips taken as they come ----

// The frame binned once by the render thread, every triangle set up once by whichever thread takes
// it, then its strips drawn by whichever thread takes each next: no thread sits idle while another
// still has a fixed band's worth of busier strips, and no triangle is set up again for each band it
// reaches. Every row is still drawn by one thread, its clears and triangles in list order.
//
// A thread that has set up its share goes on to the strips without waiting for the others: a cell
// it finds not yet made this frame it sets up for itself (a descheduled thread never holds the rest
// up). A cell's state word is (frame stamp << 2) | kSetupReady or kSetupEmpty, stored after the
// set-up with release; a stamp of an earlier frame reads as not made, so nothing is cleared between
// frames.
struct ClaimedCell {
  std::atomic<uint32_t> state;
  TriangleSetup setup;
};

struct StripClaims {
  BandItems items;
  ClaimedCell* cells;  // one per item
  // One per item: its rows, begin << 16 | end, a clear's from the binning and a triangle's as its
  // set-up found them; 0 until then (the item's rows, its clip's, stand for them), kRowsNone when it
  // draws nothing.
  std::atomic<uint32_t>* rowRanges;
  uint32_t cellCapacity;
  uint32_t stamp;  // this frame's, 1 .. kClaimStampLimit - 1
  uint32_t triangles;
  uint32_t threads;
  int32_t firstRow;  // the rows to draw: [firstRow, firstRow + rowCount)
  uint32_t rowCount;
  // Each on a line of its own: every thread takes from both.
  alignas(64) std::atomic<uint32_t> nextSetup;
  alignas(64) std::atomic<uint32_t> nextRow;  // rows taken so far, from firstRow
  // Where a thread's share of the rows fits its cache, thread t takes its strips from region t first
  // (the same rows every frame, so they are still in its cache from the last), then from the others.
  uint32_t byRegions;
  struct alignas(64) Region {
    std::atomic<uint32_t> next;  // from firstRow, like nextRow
    uint32_t end;
  } regions[kRenderBandLimit];
};
static StripClaims gStripClaims;

// Beyond these the fixed bands draw the frame: a frame of more items (and the cells' memory they
// would take in a 32-bit process), or rows past any real target.
enum : uint32_t { kSetupsTaken = 32, kClaimedItemLimit = 1u << 15, kClaimStampLimit = 1u << 30 };
// A strip is a thread's share of the rows left (each strip costs a pass over the items and a start
// in every triangle it meets), at most 64 rows and at least 4.
enum : uint32_t { kClaimedRowsLeast = 4, kClaimedRowsMost = 64 };
// A second-level cache's worth: a region's target and depth rows (8 bytes a pixel) at most this.
enum : uint64_t { kRegionBytes = 512 * 1024 };
enum : int32_t { kClaimedRowLimit = 1 << 16 };
enum : uint32_t { kRowsNone = 0xFFFFFFFF };

StripClaims* PrepareClaimedStrips(const RecordedFrame* frame, uint32_t threads) {
  StripClaims& claims = gStripClaims;
  if (frame->commands == nullptr || threads < 2) return nullptr;
  claims.items.setUpInCells = 1;
  uint32_t triangles = 0;
  if (!BinCommandList(frame, 0, 1, &claims.items, &triangles)) return nullptr;
  uint32_t count = claims.items.count;
  if (count > kClaimedItemLimit) return nullptr;
  if (count > claims.cellCapacity) {
    uint32_t capacity = claims.cellCapacity != 0 ? claims.cellCapacity : 4096;
    while (capacity < count) capacity *= 2;
    ClaimedCell* cells = (ClaimedCell*)PageAlloc(capacity * (uint32_t)sizeof(ClaimedCell));
    std::atomic<uint32_t>* rowRanges = (std::atomic<uint32_t>*)PageAlloc(capacity * 4);
    if (cells == nullptr || rowRanges == nullptr) {  // the fixed bands draw it, each setting up its own
      if (cells != nullptr) PageFree(cells, capacity * (uint32_t)sizeof(ClaimedCell));
      if (rowRanges != nullptr) PageFree(rowRanges, capacity * 4);
      return nullptr;
    }
    if (claims.cells != nullptr) PageFree(claims.cells, claims.cellCapacity * (uint32_t)sizeof(ClaimedCell));
    if (claims.rowRanges != nullptr) PageFree(claims.rowRanges, claims.cellCapacity * 4);
    for (uint32_t i = 0; i < capacity; i++) new (&cells[i].state) std::atomic<uint32_t>(0);
    for (uint32_t i = 0; i < capacity; i++) new (&rowRanges[i]) std::atomic<uint32_t>(0);
    claims.cells = cells;
    claims.rowRanges = rowRanges;
    claims.cellCapacity = capacity;
  }
  int32_t lowest = claims.items.lowestRow, highest = claims.items.highestRow;
  // Rows are packed in 16 bits each.
  if (highest >= kClaimedRowLimit) return nullptr;
  // A clear's rows are known now; a triangle's wait for its set-up.
  for (uint32_t i = 0; i < count; i++) {
    if (i % 16 == 0) PrefetchForWrite(&claims.rowRanges[i] + 128);
    const BandItem* item = &claims.items.items[i];
    uint32_t found = 0;
    if (item->state == nullptr && item->rowBegin >= 0) {
      found = item->rowBegin < item->rowEnd ? (uint32_t)item->rowBegin << 16 | (uint32_t)item->rowEnd : kRowsNone;
    }
    claims.rowRanges[i].store(found, std::memory_order_relaxed);
  }
  if (++claims.stamp >= kClaimStampLimit) {
    for (uint32_t i = 0; i < claims.cellCapacity; i++) claims.cells[i].state.store(0, std::memory_order_relaxed);
    claims.stamp = 1;
  }
  claims.triangles = triangles;
  claims.threads = threads;
  claims.firstRow = lowest < highest ? lowest & ~(int32_t)(kClaimedRowsLeast - 1) : 0;
  claims.rowCount = lowest < highest ? (uint32_t)(highest - claims.firstRow) : 0;
  claims.nextSetup.store(0, std::memory_order_relaxed);
  claims.nextRow.store(0, std::memory_order_relaxed);
  uint64_t regionBytes = (uint64_t)(claims.rowCount / threads + 1) * claims.items.widestRow * 8;
  claims.byRegions = threads <= kRenderBandLimit && regionBytes <= kRegionBytes;
  if (claims.byRegions) {
    for (uint32_t r = 0; r < threads; r++) {
      uint32_t begin = (uint32_t)((uint64_t)claims.rowCount * r / threads) & ~(kClaimedRowsLeast - 1);
      uint32_t end = (uint32_t)((uint64_t)claims.rowCount * (r + 1) / threads) & ~(kClaimedRowsLeast - 1);
      claims.regions[r].next.store(begin, std::memory_order_relaxed);
      claims.regions[r].end = r + 1 == threads ? claims.rowCount : end;
    }
  }
  return &claims;
}

// The next item's cell and vertices are asked for while one is set up: the cell for writing, the
// vertices (written by the vertex work) for reading.
static inline void PrefetchSetUp(const ClaimedCell* cell, const void* vertices) {
  const char* lines = (const char*)cell;
  for (uint32_t offset = 0; offset < sizeof(ClaimedCell); offset += 64) PrefetchForWrite(lines + offset);
  for (uint32_t offset = 0; offset < 3 * sizeof(ScreenVertex); offset += 64) {
    __builtin_prefetch((const char*)vertices + offset);
  }
}

static void SetUpClaimedItems(StripClaims* claims) {
  BandItems* bin = &claims->items;
  uint32_t stamp = claims->stamp << 2;
  for (;;) {
    uint32_t first = claims->nextSetup.fetch_add(kSetupsTaken, std::memory_order_relaxed);
    if (first >= bin->count) return;
    uint32_t end = first + kSetupsTaken < bin->count ? first + kSetupsTaken : bin->count;
    for (uint32_t i = first; i < end; i++) {
      const BandItem* item = &bin->items[i];
      if (i + 1 < end) PrefetchSetUp(&claims->cells[i + 1], bin->items[i + 1].payload);
      if (item->state == nullptr) continue;  // a clear, whose rows its item holds
      const ScreenVertex* v = (const ScreenVertex*)item->payload;
      ClaimedCell* cell = &claims->cells[i];
      int32_t rowBegin, rowEnd;
      if (!TriangleRows(v, item->state, &rowBegin, &rowEnd)) {
        claims->rowRanges[i].store(kRowsNone, std::memory_order_relaxed);
        cell->state.store(stamp | kSetupEmpty, std::memory_order_release);
        continue;
      }
      claims->rowRanges[i].store((uint32_t)rowBegin << 16 | (uint32_t)rowEnd, std::memory_order_relaxed);
      if (PlacementSqueezes(item->state)) continue;  // set up per strip, from a squeezed copy
      bool drawn = SetUpTriangle(&v[0], item->state, &v[1], &v[2], item->attributeCount, 0, 1, &cell->setup);
      cell->state.store(stamp | (drawn ? kSetupReady : kSetupEmpty), std::memory_order_release);
    }
  }
}

// The first item from `from` on that reaches the rows: a pass over the rows found so far, the items
// themselves read only where none are found yet (a triangle no thread has set up: three numbers read,
// so a strip sets up for itself only what reaches it).
static uint32_t NextReaching(const StripClaims* claims, uint32_t from, RowWindow rows) {
  const BandItems* bin = &claims->items;
  for (uint32_t i = from; i < bin->count; i++) {
    uint32_t found = claims->rowRanges[i].load(std::memory_order_relaxed);
    if (found != 0) {
      if ((int32_t)(found >> 16) < rows.end && (int32_t)(found & 0xFFFF) > rows.begin && found != kRowsNone) return i;
      continue;
    }
    const BandItem* item = &bin->items[i];
    int32_t begin = item->rowBegin, end = item->rowEnd;
    if (item->state != nullptr && !TriangleRows((const ScreenVertex*)item->payload, item->state, &begin, &end))
      continue;
    if (begin < rows.end && end > rows.begin) return i;
  }
  return bin->count;
}

static uint32_t DrawClaimedStrip(StripClaims* claims, RowWindow rows) {
  BandItems* bin = &claims->items;
  uint32_t stamp = claims->stamp << 2;
  uint32_t pixels = 0;
  uint32_t next = NextReaching(claims, 0, rows);
  while (next < bin->count) {
    uint32_t i = next;
    // The next item and its set-up were most likely written on other processors: the item and the
    // lines the spans read first (the start of a set-up, through stage 0's sampler) are asked for
    // while this one draws.
    next = NextReaching(claims, i + 1, rows);
    if (next < bin->count) {
      const ClaimedCell* cell = &claims->cells[next];
      const char* end = (const char*)&cell->setup.samplers[1];
      for (const char* line = (const char*)cell; line < end; line += 64) __builtin_prefetch(line);
      __builtin_prefetch(end - 1);  // the line the sampler ends in, where the cell's lines fall across it
      __builtin_prefetch(&bin->items[next]);
    }
    const BandItem* item = &bin->items[i];
    if (item->state == nullptr) {
      ExecuteClearRows((const CmdClearPayload*)item->payload, 0, 1, rows);
      continue;
    }
    uint32_t state = claims->cells[i].state.load(std::memory_order_acquire);
    if (state == (stamp | kSetupReady)) {
      pixels += DrawSetUpRows(&claims->cells[i].setup, rows);
    } else if (state != (stamp | kSetupEmpty)) {
      // Squeezed, or not set up yet: set up for this strip alone.
      const ScreenVertex* v = (const ScreenVertex*)item->payload;
      pixels += DrawTriangleSqueezedRows(&v[0], item->state, &v[1], &v[2], item->attributeCount, 0, 1, rows);
    }
  }
  return pixels;
}

// The next strip of rows [next, end), from the shared counter next: left / divisor rows (4 to 64). With
// the threads' count as divisor a strip is a thread's share of the rows left, so strips shrink as the
// frame's end nears and the threads run out of work at nearly the same time rather than one strip's
// time apart, while the frame's first strips are few and large.
static bool ClaimFrom(StripClaims* claims, std::atomic<uint32_t>* next, uint32_t end, uint32_t divisor,
                      RowWindow* rows) {
  uint32_t taken = next->load(std::memory_order_relaxed);
  for (;;) {
    if (taken >= end) return false;
    uint32_t left = end - taken;
    uint32_t size = left / divisor & ~(kClaimedRowsLeast - 1);
    size = size < kClaimedRowsLeast ? kClaimedRowsLeast : (size > kClaimedRowsMost ? kClaimedRowsMost : size);
    if (size > left) size = left;
    if (next->compare_exchange_weak(taken, taken + size, std::memory_order_relaxed)) {
      rows->begin = claims->firstRow + (int32_t)taken;
      rows->end = rows->begin + (int32_t)size;
      return true;
    }
  }
}

// By regions, a thread takes half of what is left of its own at a time (large strips: it is alone
// there until the others come), then a thread's share of what is left of the next region with rows.
static bool ClaimRows(StripClaims* claims, uint32_t thread, RowWindow* rows) {
  uint32_t threads = claims->threads;
  if (claims->byRegions == 0) return ClaimFrom(claims, &claims->nextRow, claims->rowCount, threads, rows);
  for (uint32_t k = 0; k < threads; k++) {
    StripClaims::Region* region = &claims->regions[(thread + k) % threads];
    if (ClaimFrom(claims, &region->next, region->end, k == 0 ? 2 : threads, rows)) return true;
  }
  return false;
}

void ExecuteClaimedStrips(StripClaims* claims, uint32_t thread) {
  SetUpClaimedItems(claims);
  // Counted as each band counts the triangles it enters.
  gRasterizerStatistics.trianglesEntered.fetch_add(claims->triangles, std::memory_order_relaxed);
  uint32_t pixels = 0;
  RowWindow rows;
  while (ClaimRows(claims, thread, &rows)) pixels += DrawClaimedStrip(claims, rows);
  if (pixels != 0) gRasterizerStatistics.pixelsWritten.fetch_add(pixels, std::memory_order_relaxed);
}
