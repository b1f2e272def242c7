// What the window procedure learns from the keyboard and mouse, for the pad code and the host's
// pages. The window thread writes it; the game's threads read it. The raw mouse motion and the
// wheel steps change only by interlocked operations; the key queue has one writer (the window
// thread) and one reader (the page input).
#pragma once

#include <stdint.h>

#include <atomic>

enum : uint32_t { kInputKindKeyboardMouse = 3 };
enum : uint32_t { kKeyQueueSize = 64 };
enum : int32_t { kWheelStepsMost = 3, kWheelDeltaPerStep = 120 };
// A click this soon after the window became active is the click that activated it.
enum : uint64_t { kActivationClickGuard = 3000000 };

struct WindowInputState {
  std::atomic<int32_t> rawMouseX;  // raw motion since the last TakeRawMouseDelta
  std::atomic<int32_t> rawMouseY;
  std::atomic<uint32_t> leftClick;  // set here, cleared by the reader
  std::atomic<uint32_t> rightClick;
  // Accepted left clicks, for the pages' click regions.
  std::atomic<uint32_t> leftClickCount;
  std::atomic<uint32_t> inputKind;   // also written by the pad code
  std::atomic<int32_t> wheelSteps;   // -3 .. 3; positive is up
  int32_t wheelRemainder;            // window thread only
  std::atomic<int32_t> cursorX{-1};  // client pixels, -1 until the first move
  std::atomic<int32_t> cursorY{-1};
  std::atomic<uint32_t> moveCount;
  std::atomic<uint32_t> textEntry;  // set by the host's text pages
  uint8_t keys[kKeyQueueSize];      // virtual-key codes
  std::atomic<uint32_t> keyWrite;
  std::atomic<uint32_t> keyRead;
  std::atomic<uint64_t> activationTime;  // HostClockNow units
  std::atomic<uint32_t> screenshotRequest;
  std::atomic<uint64_t> touchPadUntil;   // the mouse is held still until then
  std::atomic<uint32_t> movesHandedOut;  // the move count MenuMousePosition last gave
  std::atomic<uint32_t> movesAtHold;     // the move count while the touch pad held the mouse
};

extern WindowInputState gWindowInput;

// ---- Written by the window procedure ----

void AddRawMouseMotion(int32_t x, int32_t y);
void NoteWindowActivation(uint64_t now);
// Sets the click flag and the input kind (and counts a left click) unless the click came with the
// activation. 1 when set.
uint32_t NoteClick(uint32_t right, uint64_t now);
// Adds a wheel delta; each whole 120 is one step, the steps stay within -3 .. 3.
void AddWheelDelta(int32_t delta);
void NoteCursor(int32_t x, int32_t y);
// Queues a key unless 64 are unread. 1 when queued.
uint32_t PushKey(uint32_t virtualKey);

// ---- Read by the rest of the host ----

void TakeRawMouseDelta(int32_t* x, int32_t* y);
int32_t TakeWheelSteps();
// The next queued key, 0 when there is none.
uint32_t PopKey();
void ClearKeys();
uint32_t TakeLeftClick();
uint32_t TakeRightClick();
void SetTextEntry(uint32_t on);
uint32_t TextEntryOn();
void RequestScreenshot();
uint32_t TakeScreenshotRequest();
// The DualSense reader calls this while the touch pad is used: until then the pointer's moves are
// not handed out (the touch pad also moves the system's mouse).
void SetTouchPadHeldUntil(uint64_t until);
// The move count for the menus: it stays while the touch pad holds the mouse, and after that until
// the mouse moves again.
uint32_t HandedOutMoveCount(uint64_t now);
