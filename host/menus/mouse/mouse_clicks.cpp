/*
 * Compares the pointer's counters with the last look, and only on a change copies the finished
 * regions and tests them, so the stores happen outside the list's lock.
 */
#include "mouse_clicks.h"

#include "click_regions.h"
#include "runtime/window.h"
#include "runtime/window_input.h"

MouseClickWatch gMouseClickWatch;

void ApplyMouseClick() {
  float x, y;
  uint32_t moves;
  uint32_t inside = MenuMousePosition(&x, &y, &moves);
  uint32_t clicks = gWindowInput.leftClickCount.load(std::memory_order_relaxed);
  if (moves == gMouseClickWatch.moves && clicks == gMouseClickWatch.clicks) return;
  // Remembered before the inside test, so a click outside is used up and not applied later.
  gMouseClickWatch = {moves, clicks};
  if (inside == 0) return;

  ClickRegion regions[kClickRegionLimit];
  uint32_t count = ReadFinishedClickRegions(regions, kClickRegionLimit);
  for (uint32_t i = 0; i < count; i++) {
    const ClickRegion& region = regions[i];
    if (region.target == nullptr || x < region.x0 || x > region.x1 || y < region.y0 || y > region.y1) continue;
    // The page words are read by other threads: one whole store.
    __atomic_store_n(region.target, region.value, __ATOMIC_RELAXED);
  }
}
