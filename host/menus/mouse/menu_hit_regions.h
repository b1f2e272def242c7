// The clickable items of the game's menus and the prompt bar, in the 640 x 480 menu space, as the
// drawing code saw them: the frame end, the overlays and the vertex workers append, the controllers
// core asks which item lies under the pointer. One spin lock, shared by the host pages and the
// workers, guards the list and its count; nothing else is held while it is.
#pragma once

#include <stdint.h>

#include <atomic>

enum : uint32_t {
  kMenuHitRegionLimit = 64,
  kMenuHitRegionStaleAfter = 8,  // frames after which an entry may be written over
  kMenuHitRegionAnswersFor = 6,  // frames an entry still answers the pointer
};

// Ids 0 to 3 are the pad buttons A, B, X, Y; the others belong to the drawing code.
enum : uint8_t { kMenuHitButtonA = 0, kMenuHitButtonB = 1, kMenuHitButtonX = 2, kMenuHitButtonY = 3 };

struct MenuHitRegion {
  float x0, y0, x1, y1;
  uint32_t frame;  // when it was last drawn
  uint8_t id;
  uint8_t padding[3];
};
static_assert(sizeof(MenuHitRegion) == 24);

struct MenuHitRegionList {
  std::atomic<uint32_t> lock;  // 1 while held
  uint32_t count;
  MenuHitRegion entries[kMenuHitRegionLimit];
};
extern MenuHitRegionList gMenuHitRegions;

// The host pages' spin lock: exchange 1 until it was 0, yielding between tries; released by storing 0.
void LockHostPages();
void UnlockHostPages();

// Appends an item drawn in frame; a full list reuses an entry older than 8 frames, else the first.
void AppendMenuHitRegion(float x0, float y0, float x1, float y1, uint32_t frame, uint8_t id);

// The id of the last item drawn within the last 6 frames of now that holds (x, y), or -1.
int32_t MenuItemAtPoint(float x, float y, uint32_t now);
