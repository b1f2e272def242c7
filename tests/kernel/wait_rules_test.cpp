// Handle numbers, object signalling and timeouts, without any thread.
#include "kernel/wait_rules.h"

#include <gtest/gtest.h>

// Checks the arithmetic behind waiting: from a handle to its slot, from an object's state to
// whether a wait may take it and what is left afterwards, and from a timeout to a remaining time,
// a deadline and a class of length. Every call gets its whole input as arguments, the current time
// included, so the tests need no setup and no order. Times count in units of 100 ns, 10000 to the
// millisecond.
TEST(HandleSlot, OnlyNonZeroMultiplesOfFourWithinTheTable) {
  struct Case {
    uint32_t handle, slot;
  };
  // Slot 0 means no slot. The last good handle is 16380, as 16380 / 4 = 4095; 0x80000004 is a
  // multiple of four too, but far past the table.
  const Case cases[] = {{0, 0},
                        {4, 1},
                        {8, 2},
                        {16380, 4095},
                        {16384, 0},
                        {2, 0},
                        {6, 0},
                        {16383, 0},
                        {0xFFFFFFFE, 0},
                        {0xFFFFFFFC, 0},
                        {0x80000004, 0}};
  for (const Case& c : cases) EXPECT_EQ(HandleSlot(c.handle), c.slot) << "handle " << c.handle;
}

TEST(IsWaitableKind, EventsMutantsThreadsAndTheTwoNeverMade) {
  // Indexed by kind: 1 to 4 and 7 can be waited on. The loop's sizeof gives the element count
  // because a bool is one byte here.
  const bool waitable[] = {false, true, true, true, true, false, false, true, false};
  for (uint32_t kind = 0; kind < sizeof(waitable); kind++) EXPECT_EQ(IsWaitableKind(kind), waitable[kind]) << kind;
}

TEST(Signalling, EachTypeOfObject) {
  struct Case {
    uint8_t type;
    int32_t state;
    bool callerOwns;
    bool signalled;
    int32_t after;  // the state once a wait took it
  };
  // A mutant counts down from 1 (free): 0 is held once and -3 four times, so taking it again gives
  // -4.
  const Case cases[] = {
      {kNotificationEventObject, 1, false, true, 1},
      {kNotificationEventObject, 0, false, false, 0},
      {kSynchronizationEventObject, 1, false, true, 0},
      {kSynchronizationEventObject, 0, false, false, 0},
      {kMutantObject, 1, false, true, 0},    // free
      {kMutantObject, 0, false, false, -1},  // owned by another thread
      {kMutantObject, 0, true, true, -1},    // owned by the caller: taken again
      {kMutantObject, -3, true, true, -4},
      {kSemaphoreObject, 3, false, true, 2},
      {kSemaphoreObject, 0, false, false, -1},
      {kThreadObject, 1, false, true, 1},  // ended threads stay signalled
      {kThreadObject, 0, false, false, 0},
      {kNotificationTimerObject, 1, false, true, 1},
      {kSynchronizationTimerObject, 1, false, true, 0},
      // Owning is a mutant's rule only.
      {kSynchronizationEventObject, 0, true, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSignalled(c.type, c.state, c.callerOwns), c.signalled)
        << "type " << int(c.type) << " state " << c.state;
    // The after value of an unsignalled row is not checked, since no wait takes such an object.
    if (c.signalled) EXPECT_EQ(SignalStateAfterSatisfying(c.type, c.state), c.after) << "type " << int(c.type);
  }
}

TEST(TimeoutRemaining, RelativeAbsoluteAndNone) {
  const uint64_t now = 132000000000000000ull;  // a wall-clock time in 2019
  // A null timeout means no limit, unlike a timeout of 0, which leaves no time at all.
  EXPECT_EQ(TimeoutRemainingAt(nullptr, now), kNoTimeLimit);
  struct Case {
    int64_t timeout;
    uint64_t remaining;
  };
  // Negative values are relative and lose their sign; others are points on the clock, less now,
  // and never below 0.
  const Case cases[] = {
      {-10000, 10000},  // 1 ms from now
      {-1, 1},
      {0, 0},                              // a test without waiting
      {INT64_MIN, 0x8000000000000000ull},  // the longest relative wait does not overflow
      {(int64_t)now + 250000, 250000},     // 25 ms ahead on the wall clock
      {(int64_t)now, 0},
      {(int64_t)now - 1, 0},  // already past
      {1, 0},                 // early in 1601
  };
  for (const Case& c : cases) EXPECT_EQ(TimeoutRemainingAt(&c.timeout, now), c.remaining) << c.timeout;
}

TEST(DeadlineAfter, SaturatesToNoLimit) {
  EXPECT_EQ(DeadlineAfter(1000, 10000), 11000u);
  EXPECT_EQ(DeadlineAfter(1000, 0), 1000u);
  EXPECT_EQ(DeadlineAfter(1000, kNoTimeLimit), kNoTimeLimit);
  // The sum would be one past kNoTimeLimit, so it must stop there and not wrap to a short
  // deadline.
  EXPECT_EQ(DeadlineAfter(1000, kNoTimeLimit - 999), kNoTimeLimit);
  EXPECT_EQ(DeadlineAfter(1000, 0x8000000000000000ull), 0x80000000000003E8ull);
}

TEST(WaitLength, ClassBoundaries) {
  struct Case {
    uint64_t remaining;
    WaitLength length;
  };
  // Each class includes its lower bound: 10000 is already one millisecond, 100000 ten.
  const Case cases[] = {{kNoTimeLimit, kWaitWithoutLimit},
                        {0, kWaitUnderOneMs},
                        {9999, kWaitUnderOneMs},
                        {10000, kWaitOneToTenMs},
                        {99999, kWaitOneToTenMs},
                        {100000, kWaitTenMsOrMore},
                        {0x8000000000000000ull, kWaitTenMsOrMore}};
  for (const Case& c : cases) EXPECT_EQ(WaitLengthOf(c.remaining), c.length) << c.remaining;
}
