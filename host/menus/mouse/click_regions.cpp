#include "click_regions.h"

#include <string.h>

#include <atomic>

#include "runtime/platform.h"

namespace {

// Filled by the game thread only.
ClickRegion gFilling[kClickRegionLimit];
uint32_t gFillingCount;

// The finished list is copied in and out under its own small lock: the copy is short and the pad
// thread reads it at most once a poll.
std::atomic<uint32_t> gFinishedLock;
ClickRegion gFinished[kClickRegionLimit];
uint32_t gFinishedCount;

void LockFinished() {
  while (gFinishedLock.exchange(1, std::memory_order_acquire) != 0) YieldThread();
}
void UnlockFinished() { gFinishedLock.store(0, std::memory_order_release); }

}  // namespace

int AddClickRegion(float x0, float y0, float x1, float y1, uint32_t* target, uint32_t value) {
  if (gFillingCount >= kClickRegionLimit) return 0;
  gFilling[gFillingCount++] = ClickRegion{x0, y0, x1, y1, target, value};
  return 1;
}

uint32_t ClickRegionCount() { return gFillingCount; }

void ResetClickRegions() { gFillingCount = 0; }

void PublishClickRegions() {
  LockFinished();
  gFinishedCount = 0;
  memcpy(gFinished, gFilling, gFillingCount * sizeof(ClickRegion));
  gFinishedCount = gFillingCount;
  UnlockFinished();
}

uint32_t ReadFinishedClickRegions(ClickRegion* out, uint32_t capacity) {
  LockFinished();
  uint32_t count = gFinishedCount < capacity ? gFinishedCount : capacity;
  memcpy(out, gFinished, count * sizeof(ClickRegion));
  UnlockFinished();
  return count;
}
