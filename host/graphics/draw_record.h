// One recorded draw of the game: its draw state, then what the vertex processing needs and leaves.
// Only the fields that the frame recording and the renderers' hand-over read are named here; the
// draw recorder owns the rest of the layout.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "draw_state.h"
#include "runtime/platform.h"

// Who processes a draw: the compare-exchange from queued to claimed decides.
enum DrawClaim : uint32_t { kDrawQueued = 0, kDrawClaimed = 1, kDrawDone = 2, kDrawRecording = 3 };

enum : uint32_t { kDrawRecordSize = 2704 };

struct DrawRecord {
  DrawState state;
  uint32_t attributeCount;  // 8 + 4 per active stage
  uint8_t layoutAndStreams[916];
  uint32_t hiddenUnderVariant;
  uint8_t reserved1616[16];
  uint8_t classification;
  uint8_t layoutVariant;  // 0, 1 or 2: which of the frame's two command ranges is drawn
  uint8_t reserved1634[994];
  uint32_t storageBlock;  // the draw's block in the frame's DrawStorageArena
  uint32_t reserved2632;
  uint32_t storageUsed;
  uint32_t triangles;
  uint32_t triangleCount;
  uint8_t reserved2648[12];
  uint32_t secondCount;
  uint8_t reserved2664[12];
  uint32_t thirdCount;
  uint8_t reserved2680[8];
  uint32_t arena;  // DrawStorageArena*
  uint8_t reserved2692[8];
  std::atomic<uint32_t> claim;  // DrawClaim
};
static_assert(sizeof(DrawRecord) == kDrawRecordSize);
static_assert(offsetof(DrawRecord, attributeCount) == 692);
static_assert(offsetof(DrawRecord, hiddenUnderVariant) == 1612);
static_assert(offsetof(DrawRecord, classification) == 1632);
static_assert(offsetof(DrawRecord, layoutVariant) == 1633);
static_assert(offsetof(DrawRecord, storageBlock) == 2628);
static_assert(offsetof(DrawRecord, storageUsed) == 2636);
static_assert(offsetof(DrawRecord, triangles) == 2640);
static_assert(offsetof(DrawRecord, triangleCount) == 2644);
static_assert(offsetof(DrawRecord, secondCount) == 2660);
static_assert(offsetof(DrawRecord, thirdCount) == 2676);
static_assert(offsetof(DrawRecord, arena) == 2688);
static_assert(offsetof(DrawRecord, claim) == 2700);

// Claims a queued record: 1, and the caller processes it and then marks it done. Otherwise another
// thread holds it: waits until that thread has marked it done and returns 0.
inline int ClaimDrawOrAwaitDone(DrawRecord* record) {
  uint32_t expected = kDrawQueued;
  if (record->claim.compare_exchange_strong(expected, kDrawClaimed)) return 1;
  while (record->claim.load() != kDrawDone) YieldThread();
  return 0;
}
