// The guest clock on a host clock the test moves by hand: stalls cut to 66.7 ms, the speed factor,
// the origin, and readings from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/guest_clock_state.h"

static std::atomic<uint64_t> gFakeNow;
static uint64_t FakeClock() { return gFakeNow.load(); }
// Moves on by one unit at every reading.
static uint64_t TickingClock() { return gFakeNow.fetch_add(1) + 1; }

namespace {

struct GuestClockTest : testing::Test {
  GuestClock clock{};
  void SetUp() override {
    clock.speed = 1;
    gFakeNow = 50000000;
  }
  uint64_t Read() { return GuestClockRead(&clock, FakeClock); }
};

}  // namespace

TEST_F(GuestClockTest, AHostStallOfTwoSecondsAdvancesTheGameBy66Ms) {
  GuestClockStartAt(&clock, FakeClock);
  uint64_t before = GuestClockSinceOrigin(&clock, FakeClock);
  EXPECT_EQ(before, 0u);
  gFakeNow += 20000000;  // 2 s
  uint64_t after = GuestClockSinceOrigin(&clock, FakeClock);
  EXPECT_EQ(after - before, 666667u);
  GuestClockStalls stalls = GuestClockStallTotals(&clock);
  EXPECT_EQ(stalls.count, 1u);
  EXPECT_EQ(stalls.removed, 20000000u - 666667u);

  // Steps up to the limit pass whole and count no stall.
  gFakeNow += 666667;
  EXPECT_EQ(GuestClockSinceOrigin(&clock, FakeClock), after + 666667);
  gFakeNow += 1;
  EXPECT_EQ(GuestClockSinceOrigin(&clock, FakeClock), after + 666668);
  gFakeNow += 666668;
  EXPECT_EQ(GuestClockSinceOrigin(&clock, FakeClock), after + 666668 + 666667);
  EXPECT_EQ(GuestClockStallTotals(&clock).count, 2u);
  EXPECT_EQ(GuestClockStallTotals(&clock).removed, 20000000u - 666667u + 1);
}

TEST_F(GuestClockTest, TheFirstReadingIsTheHostClockAndAStillClockStandsStill) {
  EXPECT_EQ(Read(), 50000000u);
  EXPECT_EQ(Read(), 50000000u);
  gFakeNow += 100;
  EXPECT_EQ(Read(), 50000100u);
}

TEST_F(GuestClockTest, TheSpeedFactorMultipliesEachStepAfterTheCut) {
  Read();
  GuestClockSetSpeed(&clock, 3);
  gFakeNow += 1000;
  EXPECT_EQ(Read(), 50000000u + 3000);
  gFakeNow += 10000000;  // a stall: cut to 66.7 ms, then tripled
  EXPECT_EQ(Read(), 50000000u + 3000 + 3 * 666667);
  GuestClockSetSpeed(&clock, 1);
  gFakeNow += 500;
  EXPECT_EQ(Read(), 50000000u + 3000 + 3 * 666667 + 500);
  GuestClockSetSpeed(&clock, 0);  // counts as 1
  gFakeNow += 500;
  EXPECT_EQ(Read(), 50000000u + 3000 + 3 * 666667 + 1000);
}

TEST_F(GuestClockTest, TimeBeforeTheOriginCountsAsZero) {
  GuestClockStartAt(&clock, FakeClock);
  clock.origin += 1000;  // as if the origin lay ahead
  EXPECT_EQ(GuestClockSinceOrigin(&clock, FakeClock), 0u);
  gFakeNow += 1500;
  EXPECT_EQ(GuestClockSinceOrigin(&clock, FakeClock), 500u);
}

TEST_F(GuestClockTest, ReadingsFromManyThreadsNeverGoBackAndCountEveryStep) {
  // Each reading under the lock moves the host clock by one unit, so the guest time after all
  // readings is the number of readings.
  gFakeNow = 0;
  constexpr int kThreads = 6, kReadings = 20000;
  std::atomic<int> backwards{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&] {
      uint64_t last = 0;
      for (int i = 0; i < kReadings; i++) {
        uint64_t now = GuestClockRead(&clock, TickingClock);
        if (now < last) backwards++;
        last = now;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(backwards.load(), 0);
  EXPECT_EQ(GuestClockRead(&clock, FakeClock), (uint64_t)kThreads * kReadings);
}

// The millisecond tick the game reads in place: the guest time since the origin, published by every
// reading and by every look at the clock between readings, which takes no step of its own.
TEST_F(GuestClockTest, TheTickFollowsTheClockItsStallsAndItsSpeed) {
  std::atomic<uint32_t> tick{0};
  clock.tick = &tick;
  gFakeNow += 123456789;
  Read();
  EXPECT_EQ(tick.load(), 0u) << "nothing before the origin is taken";
  GuestClockStartAt(&clock, FakeClock);
  EXPECT_EQ(tick.load(), 0u);

  enum Action { kRead, kPeek };
  struct Step {
    const char* what;
    uint32_t speed;
    uint64_t advance;  // host time, 100-ns units
    Action action;
    uint32_t tick;
  };
  const Step steps[] = {
      {"25 ms", 1, 250000, kRead, 25},
      {"0.5 ms more: whole milliseconds only", 1, 5000, kRead, 25},
      {"a look between readings", 1, 5000, kPeek, 26},
      {"a look across a 2 s stall sees 66.7 ms", 1, 20000000, kPeek, 92},
      {"the reading after it takes the same cut step", 1, 0, kRead, 92},
      {"three times as fast", 3, 100000, kPeek, 122},
      {"and read", 3, 0, kRead, 122},
      {"back to 1", 1, 10000, kRead, 123},
      {"a look at speed 3", 3, 10000, kPeek, 126},
      {"a reading at speed 1 does not take it back", 1, 0, kRead, 126},
      {"and it goes on from the clock", 1, 30000, kRead, 127},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    GuestClockSetSpeed(&clock, step.speed);
    gFakeNow += step.advance;
    uint64_t guest = step.action == kRead ? GuestClockRead(&clock, FakeClock) : GuestClockPeek(&clock, FakeClock);
    EXPECT_EQ(tick.load(), step.tick);
    EXPECT_EQ((guest - clock.origin) / 10000, step.action == kRead && step.tick == 126 ? 124u : step.tick);
  }
  // The next reading picks up what the looks showed.
  EXPECT_EQ(GuestClockSinceOrigin(&clock, FakeClock) / 10000, 127u);
}

TEST_F(GuestClockTest, TheTickNeverGoesBackWithReadersAndLookersAtOnce) {
  std::atomic<uint32_t> tick{0};
  clock.tick = &tick;
  gFakeNow = 0;
  GuestClockStartAt(&clock, TickingClock);
  constexpr int kThreads = 6, kRounds = 20000;
  std::atomic<int> backwards{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      uint32_t last = 0;
      for (int i = 0; i < kRounds; i++) {
        if ((i + t) % 2 == 0) {
          GuestClockRead(&clock, TickingClock);
        } else {
          GuestClockPeek(&clock, TickingClock);
        }
        uint32_t now = tick.load();
        if (now < last) backwards++;
        last = now;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(backwards.load(), 0);
  // Every reading and look moved the host clock by one unit; no step was cut.
  uint64_t guest = GuestClockRead(&clock, FakeClock);
  EXPECT_EQ(guest, (uint64_t)kThreads * kRounds + 1);
  EXPECT_EQ(tick.load(), (uint32_t)((guest - clock.origin) / 10000));
}
