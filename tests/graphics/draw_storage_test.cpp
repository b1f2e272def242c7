// The per-frame draw storage: alignment, limits, refusals and their log lines, the trim rule, and
// allocation from several threads at once.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "graphics/draw_storage.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "test_platform.h"

namespace {

class DrawStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemFill(&arena, 0, sizeof(arena));
    gTestSwitches = {};
    TakeTestLog();
  }
  void TearDown() override {
    gTestSwitches = {};
    if (arena.base.load() != nullptr) VmRelease(arena.base.load());
    AdjustAllocatedKilobytes(-(int32_t)(arena.committed.load() / 1024));
  }
  uint8_t* Base() { return arena.base.load(); }
  DrawStorageArena arena;
};

}  // namespace

TEST_F(DrawStorageTest, BlocksAreSixteenByteAlignedAndCommittedInFourMegabyteSteps) {
  struct Case {
    uint32_t size, advance;
  };
  const Case cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {100, 112}};
  uint32_t expected = 0;
  for (const Case& c : cases) {
    uint8_t* block = (uint8_t*)DrawStorageAlloc(&arena, c.size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block, Base() + expected) << c.size;
    memset(block, 0xAB, c.advance);  // committed memory
    expected += c.advance;
    EXPECT_EQ(arena.used.load(), expected);
  }
  EXPECT_EQ(arena.committed.load(), 0x400000u);
  uint32_t kilobytes = PageAllocatedKilobytes();
  uint8_t* large = (uint8_t*)DrawStorageAlloc(&arena, 0x500000);
  ASSERT_NE(large, nullptr);
  large[0x500000 - 1] = 1;
  EXPECT_EQ(arena.committed.load(), 0x800000u);
  EXPECT_EQ(PageAllocatedKilobytes(), kilobytes + 4096);
}

TEST_F(DrawStorageTest, TheWholeReservationFitsAndNotAByteMore) {
  EXPECT_EQ(DrawStorageAlloc(&arena, 0x10000001), nullptr);
  EXPECT_EQ(DrawStorageAlloc(&arena, 0xFFFFFFFF), nullptr);
  uint8_t* all = (uint8_t*)DrawStorageAlloc(&arena, 0x10000000);
  ASSERT_NE(all, nullptr);
  all[0x10000000 - 1] = 1;
  EXPECT_EQ(DrawStorageAlloc(&arena, 1), nullptr);
}

TEST_F(DrawStorageTest, RefusedRequestsNeverWrapTheCount) {
  uint8_t* first = (uint8_t*)DrawStorageAlloc(&arena, 16);
  ASSERT_NE(first, nullptr);
  memset(first, 0x11, 16);
  // Each of these passes the reservation: 17 of them would have carried a plain add past 4 GB.
  for (int i = 0; i < 20; i++) EXPECT_EQ(DrawStorageAlloc(&arena, 0x10000000), nullptr);
  EXPECT_EQ(arena.used.load(), 16u);
  uint8_t* second = (uint8_t*)DrawStorageAlloc(&arena, 16);
  EXPECT_EQ(second, first + 16);
  EXPECT_EQ(first[0], 0x11);
}

TEST_F(DrawStorageTest, RefusalsAreLoggedThreeTimes) {
  struct Case {
    int refuseReserve, refuseCommit;
    uint32_t size;
    const char* line;
    size_t reports;
  };
  const Case cases[] = {
      {1, 0, 64, "ERR  render: no room for the draws' storage (256 MB)", 0},
      {0, 0, 0x10000000 + 16, nullptr, 0},  // above the reservation: refused before anything else, silently
      {0, 1, 64, "ERR  out of memory: Windows refused 4096 KB for the draws", 3},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    gTestSwitches.refuseReserve = c.refuseReserve;
    gTestSwitches.refuseCommit = c.refuseCommit;
    for (int i = 0; i < 5; i++) EXPECT_EQ(DrawStorageAlloc(&arena, c.size), nullptr);
    std::vector<std::string> log = TakeTestLog();
    if (c.line == nullptr) {
      EXPECT_TRUE(log.empty());
      continue;
    }
    EXPECT_EQ(CountLogLines(log, c.line), 3u) << c.line;
    EXPECT_EQ(CountLogLines(log, "report: refused"), c.reports);
    EXPECT_EQ(log.size(), 3u + c.reports);
  }
  // A frame that asks for more than the reservation holds.
  TearDown();
  SetUp();
  ASSERT_NE(DrawStorageAlloc(&arena, 0x0F000000), nullptr);
  for (int i = 0; i < 5; i++) EXPECT_EQ(DrawStorageAlloc(&arena, 0x02000000), nullptr);
  EXPECT_EQ(TakeTestLog(),
            std::vector<std::string>(3, "WARN render: a frame's draws need over 256 MB: some not drawn"));
}

// Each kind of refusal has its three lines of its own: warnings about over-full frames must not use
// up the lines of a real refusal.
TEST_F(DrawStorageTest, EachKindOfRefusalIsLoggedThreeTimesOfItsOwn) {
  gTestSwitches.refuseReserve = 1;
  for (int i = 0; i < 5; i++) EXPECT_EQ(DrawStorageAlloc(&arena, 64), nullptr);
  gTestSwitches = {};
  ASSERT_NE(DrawStorageAlloc(&arena, 0x0F000000), nullptr);
  for (int i = 0; i < 5; i++) EXPECT_EQ(DrawStorageAlloc(&arena, 0x02000000), nullptr);
  gTestSwitches.refuseCommit = 1;
  for (int i = 0; i < 5; i++) {
    ResetDrawStorage(&arena);  // a refused commit keeps what it asked for until the next frame
    EXPECT_EQ(DrawStorageAlloc(&arena, 0x0F000000 + 16), nullptr);
  }
  std::vector<std::string> log = TakeTestLog();
  EXPECT_EQ(CountLogLines(log, "ERR  render: no room for the draws' storage (256 MB)"), 3u);
  EXPECT_EQ(CountLogLines(log, "WARN render: a frame's draws need over 256 MB: some not drawn"), 3u);
  EXPECT_EQ(CountLogLines(log, "ERR  out of memory: Windows refused 4096 KB for the draws"), 3u);
  EXPECT_EQ(CountLogLines(log, "report: refused"), 3u);
  EXPECT_EQ(log.size(), 12u);
}

TEST_F(DrawStorageTest, TrimEverySixHundredFrames) {
  const uint32_t MB = 0x100000;
  struct Case {
    uint32_t firstFrame;   // bytes used in the first frame of the period, committing them
    uint32_t laterFrames;  // bytes used in the other frames of the next period
    uint32_t committedAfter;
  };
  const Case cases[] = {
      {40 * MB, 2 * MB, 4 * MB},    // 2.5 MB rounds up to 4 MB
      {40 * MB, 0, 4 * MB},         // at least 4 MB stays
      {20 * MB, 9 * MB, 20 * MB},   // 11.25 MB -> 12 MB: a surplus of 8 MB is kept
      {24 * MB, 9 * MB, 12 * MB},   // 12 MB more than needed goes
      {64 * MB, 60 * MB, 64 * MB},  // 75 MB wanted: nothing to give back
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    ASSERT_NE(DrawStorageAlloc(&arena, c.firstFrame), nullptr);
    for (uint32_t frame = 1; frame < 600; frame++) ResetDrawStorage(&arena);
    uint32_t committed = arena.committed.load();
    ResetDrawStorage(&arena);  // the 600th: the high water of the first frame keeps everything
    ASSERT_EQ(arena.committed.load(), committed);
    for (uint32_t frame = 0; frame < 600; frame++) {
      if (c.laterFrames != 0) ASSERT_NE(DrawStorageAlloc(&arena, c.laterFrames), nullptr);
      uint32_t kilobytes = PageAllocatedKilobytes();
      ResetDrawStorage(&arena);
      if (frame < 599) ASSERT_EQ(arena.committed.load(), committed) << "trimmed early, at frame " << frame;
      if (frame == 599) EXPECT_EQ(PageAllocatedKilobytes(), kilobytes - (committed - c.committedAfter) / 1024);
    }
    EXPECT_EQ(arena.committed.load(), c.committedAfter) << c.firstFrame / MB << " MB then " << c.laterFrames / MB;
    // What stays committed is still usable, and growth commits again.
    uint8_t* block = (uint8_t*)DrawStorageAlloc(&arena, c.committedAfter + 16);
    ASSERT_NE(block, nullptr);
    block[c.committedAfter + 15] = 1;
  }
}

TEST_F(DrawStorageTest, EightThreadsGetDisjointBlocks) {
  const int kThreads = 8;
  const int kBlocks = 4000;
  std::vector<std::vector<std::pair<uint8_t*, uint32_t>>> blocks(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      uint32_t seed = 12345 + t;
      for (int i = 0; i < kBlocks; i++) {
        seed = seed * 1103515245 + 12345;
        uint32_t size = 1 + (seed >> 16) % 3000;
        uint8_t* block = (uint8_t*)DrawStorageAlloc(&arena, size);
        ASSERT_NE(block, nullptr);
        memset(block, t + 1, size);
        blocks[t].push_back({block, size});
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::pair<uint8_t*, uint32_t>> all;
  uint64_t total = 0;
  for (int t = 0; t < kThreads; t++) {
    for (auto& block : blocks[t]) {
      // Nobody else wrote into this thread's blocks.
      ASSERT_EQ(block.first[0], t + 1);
      ASSERT_EQ(block.first[block.second - 1], t + 1);
      all.push_back(block);
      total += (block.second + 15) & ~15u;
    }
  }
  std::sort(all.begin(), all.end());
  for (size_t i = 1; i < all.size(); i++) ASSERT_GE(all[i].first, all[i - 1].first + all[i - 1].second);
  EXPECT_EQ(arena.used.load(), total);
  EXPECT_GE(arena.committed.load(), total);
}
