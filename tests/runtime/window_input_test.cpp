// The window's input state as the pad code and the pages see it: the key queue, the clicks around
// an activation, the wheel, the raw motion and the move count held by the touch pad.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/window_input.h"

namespace {

// Each test starts from the state the process starts with.
class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    gWindowInput.rawMouseX = 0;
    gWindowInput.rawMouseY = 0;
    gWindowInput.leftClick = 0;
    gWindowInput.rightClick = 0;
    gWindowInput.leftClickCount = 0;
    gWindowInput.inputKind = 0;
    gWindowInput.wheelSteps = 0;
    gWindowInput.wheelRemainder = 0;
    gWindowInput.cursorX = -1;
    gWindowInput.cursorY = -1;
    gWindowInput.moveCount = 0;
    gWindowInput.keyWrite = 0;
    gWindowInput.keyRead = 0;
    gWindowInput.activationTime = 0;
    gWindowInput.touchPadUntil = 0;
    gWindowInput.movesHandedOut = 0;
    gWindowInput.movesAtHold = 0;
  }
};

}  // namespace

TEST_F(WindowInput, KeyQueueHoldsSixtyFourUnreadKeys) {
  EXPECT_EQ(PopKey(), 0u);
  EXPECT_EQ(PushKey('A'), 1u);
  EXPECT_EQ(PushKey('1'), 1u);
  EXPECT_EQ(PushKey(8), 1u);
  EXPECT_EQ(PopKey(), 65u);
  EXPECT_EQ(PopKey(), 49u);
  EXPECT_EQ(PopKey(), 8u);
  EXPECT_EQ(PopKey(), 0u);

  for (uint32_t i = 0; i < 64; i++) EXPECT_EQ(PushKey('A' + i % 26), 1u) << i;
  EXPECT_EQ(PushKey('Z'), 0u) << "the 65th unread key is dropped";
  EXPECT_EQ(PopKey(), (uint32_t)'A');
  EXPECT_EQ(PushKey('9'), 1u) << "one read makes room for one";
  EXPECT_EQ(PushKey('9'), 0u);
  for (uint32_t i = 1; i < 64; i++) EXPECT_EQ(PopKey(), 'A' + i % 26) << i;
  EXPECT_EQ(PopKey(), (uint32_t)'9');
  EXPECT_EQ(PopKey(), 0u);

  PushKey('X');
  PushKey('Y');
  ClearKeys();
  EXPECT_EQ(PopKey(), 0u);
  EXPECT_EQ(PushKey('Q'), 1u);
  EXPECT_EQ(PopKey(), (uint32_t)'Q');
}

TEST_F(WindowInput, KeyQueueAcrossTheCountersWrap) {
  gWindowInput.keyWrite = 0xFFFFFFF0u;
  gWindowInput.keyRead = 0xFFFFFFF0u;
  for (uint32_t i = 0; i < 64; i++) EXPECT_EQ(PushKey('0' + i % 10), 1u) << i;
  EXPECT_EQ(PushKey('0'), 0u);
  for (uint32_t i = 0; i < 64; i++) EXPECT_EQ(PopKey(), '0' + i % 10) << i;
  EXPECT_EQ(PopKey(), 0u);
}

// One writer thread and one reader thread: every key arrives once, in order, none invented.
TEST_F(WindowInput, KeyQueueBetweenTwoThreads) {
  const uint32_t total = 200000;
  std::vector<uint8_t> seen;
  seen.reserve(total);
  std::thread reader([&] {
    while (seen.size() < total) {
      uint32_t key = PopKey();
      if (key != 0) seen.push_back((uint8_t)key);
    }
  });
  for (uint32_t i = 0; i < total; i++) {
    while (!PushKey(1 + i % 250)) std::this_thread::yield();
  }
  reader.join();
  for (uint32_t i = 0; i < total; i++) ASSERT_EQ(seen[i], 1 + i % 250) << i;
}

TEST_F(WindowInput, ClickThatActivatesTheWindowIsIgnored) {
  const uint64_t activated = 500000000;
  NoteWindowActivation(activated);
  struct Case {
    uint64_t after;
    uint32_t counts;
  };
  const Case cases[] = {{0, 0}, {10000, 0}, {2999999, 0}, {3000000, 0}, {3000001, 1}, {50000000, 1}};
  uint32_t accepted = 0;
  for (const Case& c : cases) {
    gWindowInput.leftClick = 0;
    gWindowInput.inputKind = 0;
    EXPECT_EQ(NoteClick(0, activated + c.after), c.counts) << c.after;
    accepted += c.counts;
    EXPECT_EQ(gWindowInput.leftClickCount.load(), accepted) << "the accepted left clicks, " << c.after;
    EXPECT_EQ(TakeLeftClick(), c.counts) << c.after;
    EXPECT_EQ(gWindowInput.inputKind.load(), c.counts ? 3u : 0u) << c.after;
  }
  EXPECT_EQ(NoteClick(1, activated + 4000000), 1u);
  EXPECT_EQ(TakeLeftClick(), 0u);
  EXPECT_EQ(TakeRightClick(), 1u);
  EXPECT_EQ(TakeRightClick(), 0u) << "taking clears the flag";
  // A right click is not counted; taking the left flag leaves the count (the pages read it apart).
  EXPECT_EQ(gWindowInput.leftClickCount.load(), accepted);
  EXPECT_EQ(NoteClick(0, activated + 5000000), 1u);
  EXPECT_EQ(NoteClick(0, activated + 5000001), 1u);
  EXPECT_EQ(TakeLeftClick(), 1u);
  EXPECT_EQ(gWindowInput.leftClickCount.load(), accepted + 2);
}

TEST_F(WindowInput, WheelStepsAndTheirRemainder) {
  struct Case {
    std::vector<int32_t> deltas;
    int32_t steps;
  };
  const Case cases[] = {
      {{120}, 1},
      {{-120}, -1},
      {{60, 60}, 1},  // a fine wheel adds up to whole steps
      {{60, 59}, 0},
      {{90, -30, 60}, 0},  // the direction changed: 90 is dropped, -30 then is dropped too
      {{90, -150}, -1},    // -150 alone gives one step down
      {{240, 240}, 3},     // at most three waiting
      {{-720}, -3},
      {{480, -120}, 2},  // 3 after the first, one down
  };
  for (const Case& c : cases) {
    gWindowInput.wheelSteps = 0;
    gWindowInput.wheelRemainder = 0;
    gWindowInput.inputKind = 0;
    for (int32_t delta : c.deltas) AddWheelDelta(delta);
    EXPECT_EQ(TakeWheelSteps(), c.steps) << c.deltas.size() << " deltas from " << c.deltas[0];
    EXPECT_EQ(TakeWheelSteps(), 0);
    EXPECT_EQ(gWindowInput.inputKind.load(), 3u);
  }
}

TEST_F(WindowInput, RawMotionAddsUpUntilTaken) {
  AddRawMouseMotion(5, -3);
  AddRawMouseMotion(-2, -4);
  int32_t x = 0, y = 0;
  TakeRawMouseDelta(&x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, -7);
  TakeRawMouseDelta(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(WindowInput, MovesCountOnlyChangesOfPosition) {
  EXPECT_EQ(gWindowInput.cursorX.load(), -1);
  NoteCursor(10, 20);
  NoteCursor(10, 20);
  NoteCursor(11, 20);
  EXPECT_EQ(gWindowInput.moveCount.load(), 2u);
  EXPECT_EQ(gWindowInput.cursorX.load(), 11);
  EXPECT_EQ(gWindowInput.cursorY.load(), 20);
}

TEST_F(WindowInput, TouchPadHoldsTheMoveCount) {
  NoteCursor(1, 1);
  EXPECT_EQ(HandedOutMoveCount(100), 1u);
  SetTouchPadHeldUntil(1000);
  NoteCursor(2, 1);  // the touch pad moved the system's mouse
  NoteCursor(3, 1);
  EXPECT_EQ(HandedOutMoveCount(500), 1u);
  EXPECT_EQ(HandedOutMoveCount(999), 1u);
  EXPECT_EQ(HandedOutMoveCount(1000), 1u) << "the hold is over, but the mouse has not moved since";
  EXPECT_EQ(HandedOutMoveCount(5000), 1u);
  NoteCursor(4, 1);
  EXPECT_EQ(HandedOutMoveCount(5001), 4u);
  NoteCursor(5, 1);
  EXPECT_EQ(HandedOutMoveCount(5002), 5u);
}
