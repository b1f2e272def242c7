// The menus' clickable items: where an append lands (the next entry, or in a full list a stale one
// or the first), which item answers a point, and appends from eight threads at once against a reader.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "menus/mouse/menu_hit_regions.h"
#include "runtime/string_routines.h"
#include "test_platform.h"

namespace {

class MenuHitRegionTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    gMenuHitRegions.lock.store(0);
    gMenuHitRegions.count = 0;
    MemFill(gMenuHitRegions.entries, 0, sizeof(gMenuHitRegions.entries));
  }
  // An entry whose every field follows from n, so that a torn one shows.
  static void AppendNumbered(uint32_t n, uint32_t frame) {
    float f = (float)n;
    AppendMenuHitRegion(f, f + 1.0f, f + 2.0f, f + 3.0f, frame, (uint8_t)n);
  }
};

}  // namespace

TEST_F(MenuHitRegionTest, AnAppendTakesTheNextEntryAndInAFullListAStaleOneOrTheFirst) {
  struct Case {
    const char* what;
    std::vector<uint32_t> frames;  // the entries in use, by their frames
    uint32_t now;
    uint32_t expectedAt;
    uint32_t expectedCount;
  };
  std::vector<uint32_t> fresh64(64, 100), oneStale64(64, 100);
  oneStale64[40] = 91;
  std::vector<uint32_t> full8Old(64, 92);
  const Case cases[] = {
      {"empty", {}, 100, 0, 1},
      {"all recent: the next one", {100, 95, 92}, 100, 3, 4},
      {"8 frames old is still in use", {100, 92}, 100, 2, 3},
      {"not full: a stale entry stays, the next one is taken", {100, 91, 80}, 100, 3, 4},
      {"a later frame's item is not stale", {105, 101}, 100, 2, 3},
      {"full, none stale: the first", fresh64, 100, 0, 64},
      {"full, one stale: that one", oneStale64, 100, 40, 64},
      {"full, 8 frames old is still in use: the first", full8Old, 100, 0, 64},
      {"early frames: a zero frame is not stale yet", {0, 0}, 5, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    for (uint32_t i = 0; i < c.frames.size(); i++) gMenuHitRegions.entries[i].frame = c.frames[i];
    gMenuHitRegions.count = (uint32_t)c.frames.size();
    AppendMenuHitRegion(1.0f, 2.0f, 3.0f, 4.0f, c.now, 77);
    EXPECT_EQ(gMenuHitRegions.count, c.expectedCount);
    const MenuHitRegion& entry = gMenuHitRegions.entries[c.expectedAt];
    EXPECT_EQ(entry.id, 77);
    EXPECT_EQ(entry.frame, c.now);
    EXPECT_EQ(entry.x0, 1.0f);
    EXPECT_EQ(entry.y1, 4.0f);
    EXPECT_EQ(gMenuHitRegions.lock.load(), 0u);
    // Every entry counted was written: no empty one answers for button A.
    for (uint32_t i = 0; i < gMenuHitRegions.count; i++) {
      if (i != c.expectedAt) EXPECT_EQ(gMenuHitRegions.entries[i].frame, c.frames[i]) << "entry " << i;
    }
  }
}

TEST_F(MenuHitRegionTest, ThePointFindsTheLastItemDrawnWithinSixFrames) {
  AppendMenuHitRegion(10, 10, 100, 30, 200, kMenuHitButtonA);
  AppendMenuHitRegion(50, 20, 150, 40, 200, kMenuHitButtonB);  // overlaps the first from y 20
  AppendMenuHitRegion(300, 300, 320, 320, 193, kMenuHitButtonX);
  struct Case {
    float x, y;
    uint32_t now;
    int32_t expected;
  };
  const Case cases[] = {
      {10, 10, 200, kMenuHitButtonA},
      {100, 30, 200, kMenuHitButtonB},
      {20, 15, 206, kMenuHitButtonA},
      {20, 15, 207, -1},
      {9.9f, 15, 200, -1},
      {310, 310, 199, kMenuHitButtonX},
      {310, 310, 200, -1},
      {500, 400, 200, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuItemAtPoint(c.x, c.y, c.now), c.expected) << c.x << "," << c.y << " at " << c.now;
  }
}

TEST_F(MenuHitRegionTest, EightThreadsAppendAtOnceWithoutATornEntry) {
  std::atomic<uint32_t> go{0};
  std::atomic<uint32_t> running{8};
  std::atomic<uint32_t> torn{0};
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 8; t++) {
    threads.emplace_back([&, t] {
      while (go.load() == 0) {}
      // Each thread's frames climb, so that older entries go stale under the others.
      for (uint32_t k = 0; k < 2000; k++) AppendNumbered(t * 10000 + k % 250, k / 16);
      running.fetch_sub(1);
    });
  }
  // The reader checks every entry whole under the same lock, as the controllers core reads.
  std::thread reader([&] {
    while (go.load() == 0) {}
    while (running.load() != 0) {
      LockHostPages();
      if (gMenuHitRegions.count > kMenuHitRegionLimit) torn.fetch_add(1);
      for (uint32_t i = 0; i < gMenuHitRegions.count && i < kMenuHitRegionLimit; i++) {
        const MenuHitRegion& e = gMenuHitRegions.entries[i];
        uint32_t n = (uint32_t)e.x0;
        bool whole = e.y0 == e.x0 + 1.0f && e.x1 == e.x0 + 2.0f && e.y1 == e.x0 + 3.0f && e.id == (uint8_t)n;
        if (!whole) torn.fetch_add(1);
      }
      UnlockHostPages();
    }
  });
  go.store(1);
  for (std::thread& thread : threads) thread.join();
  reader.join();
  EXPECT_EQ(torn.load(), 0u);
  EXPECT_EQ(gMenuHitRegions.count, kMenuHitRegionLimit);
  EXPECT_EQ(gMenuHitRegions.lock.load(), 0u);
  for (const MenuHitRegion& e : gMenuHitRegions.entries) {
    EXPECT_EQ(e.y1, e.x0 + 3.0f);
    EXPECT_EQ(e.id, (uint8_t)(uint32_t)e.x0);
  }
}
