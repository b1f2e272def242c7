#include "menu_hit_regions.h"

#include "runtime/platform.h"

MenuHitRegionList gMenuHitRegions;

void LockHostPages() {
  while (gMenuHitRegions.lock.exchange(1, std::memory_order_acquire) != 0) YieldThread();
}

void UnlockHostPages() { gMenuHitRegions.lock.store(0, std::memory_order_release); }

void AppendMenuHitRegion(float x0, float y0, float x1, float y1, uint32_t frame, uint8_t id) {
  LockHostPages();
  MenuHitRegionList& list = gMenuHitRegions;
  uint32_t at = list.count;
  if (list.count < kMenuHitRegionLimit) {
    list.count++;
  } else {
    // Full: an entry not drawn for more than 8 frames makes room, else the first.
    at = 0;
    for (uint32_t i = 0; i < kMenuHitRegionLimit; i++) {
      // Signed: a worker may append an item of a frame before one already listed.
      if ((int32_t)(frame - list.entries[i].frame) > (int32_t)kMenuHitRegionStaleAfter) {
        at = i;
        break;
      }
    }
  }
  MenuHitRegion& entry = list.entries[at];
  entry.x0 = x0;
  entry.y0 = y0;
  entry.x1 = x1;
  entry.y1 = y1;
  entry.frame = frame;
  entry.id = id;
  UnlockHostPages();
}

int32_t MenuItemAtPoint(float x, float y, uint32_t now) {
  int32_t id = -1;
  LockHostPages();
  const MenuHitRegionList& list = gMenuHitRegions;
  for (uint32_t i = 0; i < list.count; i++) {
    const MenuHitRegion& entry = list.entries[i];
    if ((int32_t)(now - entry.frame) > (int32_t)kMenuHitRegionAnswersFor) continue;
    if (entry.x0 <= x && x <= entry.x1 && entry.y0 <= y && y <= entry.y1) id = entry.id;
  }
  UnlockHostPages();
  return id;
}
