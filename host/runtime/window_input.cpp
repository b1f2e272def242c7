/*
 * Passes mouse and keyboard input from the window thread to its readers through one shared set of
 * atomics, without a lock. The Take functions exchange a value with 0, so it is delivered once and
 * later input counts towards the next take. Keys travel through a ring that PushKey fills and
 * PopKey empties.
 */
#include "window_input.h"

constinit WindowInputState gWindowInput{};

void AddRawMouseMotion(int32_t x, int32_t y) {
  if (x != 0) gWindowInput.rawMouseX.fetch_add(x);
  if (y != 0) gWindowInput.rawMouseY.fetch_add(y);
}

void NoteWindowActivation(uint64_t now) { gWindowInput.activationTime.store(now, std::memory_order_relaxed); }

uint32_t NoteClick(uint32_t right, uint64_t now) {
  uint64_t activated = gWindowInput.activationTime.load(std::memory_order_relaxed);
  // The first test keeps the unsigned subtraction from wrapping when the activation is stamped
  // later than the click. Activated at 10000000, a click at 13000000 is dropped and one at
  // 13000001 counts.
  if (now >= activated && now - activated <= kActivationClickGuard) return 0;
  (right ? gWindowInput.rightClick : gWindowInput.leftClick).store(1, std::memory_order_relaxed);
  if (!right) gWindowInput.leftClickCount.fetch_add(1, std::memory_order_relaxed);
  gWindowInput.inputKind.store(kInputKindKeyboardMouse, std::memory_order_relaxed);
  return 1;
}

void AddWheelDelta(int32_t delta) {
  int32_t& remainder = gWindowInput.wheelRemainder;
  // A reversal drops the unfinished step: with 90 left over, a delta of -120 gives a whole step
  // down instead of -30.
  if ((delta > 0 && remainder < 0) || (delta < 0 && remainder > 0)) remainder = 0;
  remainder += delta;
  int32_t whole = remainder / kWheelDeltaPerStep;
  // Division truncates towards zero, so -150 gives one step down and keeps -30.
  remainder -= whole * kWheelDeltaPerStep;
  gWindowInput.inputKind.store(kInputKindKeyboardMouse, std::memory_order_relaxed);
  if (whole == 0) return;
  // The pad code takes steps one at a time with interlocked adds: clamp with a compare-exchange.
  int32_t steps = gWindowInput.wheelSteps.load();
  int32_t wanted;
  // A failed exchange reloads steps, so the clamp is worked out again from the current value.
  do {
    wanted = steps + whole;
    if (wanted > kWheelStepsMost) wanted = kWheelStepsMost;
    if (wanted < -kWheelStepsMost) wanted = -kWheelStepsMost;
  } while (!gWindowInput.wheelSteps.compare_exchange_weak(steps, wanted));
}

void NoteCursor(int32_t x, int32_t y) {
  int32_t oldX = gWindowInput.cursorX.load(std::memory_order_relaxed);
  int32_t oldY = gWindowInput.cursorY.load(std::memory_order_relaxed);
  gWindowInput.cursorX.store(x, std::memory_order_relaxed);
  gWindowInput.cursorY.store(y, std::memory_order_relaxed);
  // The release makes the new position visible to a reader that acquires this count.
  if (x != oldX || y != oldY) gWindowInput.moveCount.fetch_add(1, std::memory_order_release);
}

uint32_t PushKey(uint32_t virtualKey) {
  uint32_t write = gWindowInput.keyWrite.load(std::memory_order_relaxed);
  uint32_t read = gWindowInput.keyRead.load(std::memory_order_acquire);
  // The counters run on past the ring's size; their unsigned difference is the number unread, even
  // across a wrap.
  if (write - read >= kKeyQueueSize) return 0;
  gWindowInput.keys[write % kKeyQueueSize] = (uint8_t)virtualKey;
  // Stored after the key byte, so PopKey never sees a slot counted before it is filled.
  gWindowInput.keyWrite.store(write + 1, std::memory_order_release);
  return 1;
}

void TakeRawMouseDelta(int32_t* x, int32_t* y) {
  *x = gWindowInput.rawMouseX.exchange(0);
  *y = gWindowInput.rawMouseY.exchange(0);
}

int32_t TakeWheelSteps() { return gWindowInput.wheelSteps.exchange(0); }

uint32_t PopKey() {
  uint32_t read = gWindowInput.keyRead.load(std::memory_order_relaxed);
  if (read == gWindowInput.keyWrite.load(std::memory_order_acquire)) return 0;
  uint32_t key = gWindowInput.keys[read % kKeyQueueSize];
  gWindowInput.keyRead.store(read + 1, std::memory_order_release);
  return key;
}

void ClearKeys() {
  // Moves the reader's own counter, so it belongs on the thread that calls PopKey.
  gWindowInput.keyRead.store(gWindowInput.keyWrite.load(std::memory_order_acquire), std::memory_order_release);
}

uint32_t TakeLeftClick() { return gWindowInput.leftClick.exchange(0); }
uint32_t TakeRightClick() { return gWindowInput.rightClick.exchange(0); }

void SetTextEntry(uint32_t on) { gWindowInput.textEntry.store(on != 0, std::memory_order_relaxed); }
uint32_t TextEntryOn() { return gWindowInput.textEntry.load(std::memory_order_relaxed); }

void RequestScreenshot() { gWindowInput.screenshotRequest.store(1); }
uint32_t TakeScreenshotRequest() { return gWindowInput.screenshotRequest.exchange(0); }

void SetTouchPadHeldUntil(uint64_t until) { gWindowInput.touchPadUntil.store(until, std::memory_order_relaxed); }

// If 5 was handed out and the count stood at 9 during the hold, callers keep getting 5 until a
// move makes it 10.
uint32_t HandedOutMoveCount(uint64_t now) {
  uint32_t moves = gWindowInput.moveCount.load(std::memory_order_acquire);
  if (now < gWindowInput.touchPadUntil.load(std::memory_order_relaxed)) {
    gWindowInput.movesAtHold.store(moves, std::memory_order_relaxed);
  } else if (moves != gWindowInput.movesAtHold.load(std::memory_order_relaxed)) {
    gWindowInput.movesHandedOut.store(moves, std::memory_order_relaxed);
  }
  return gWindowInput.movesHandedOut.load(std::memory_order_relaxed);
}
