// The timed presses into the game's own menus: a stored sequence of pad steps that replaces port 0's
// pad while it plays, from the time it was stored. The pad thread stores and plays it; the frame end
// reads whether it plays (it discards those frames) through the one end-time word.
#pragma once

#include <stdint.h>

#include <atomic>

#include "input/controllers.h"

enum : uint32_t { kTimedStepsMax = 24 };
enum : uint8_t { kTimedNoAnalog = 0xFF };

struct TimedPressStep {
  uint16_t buttons;
  uint8_t analog;  // index pressed to 255, kTimedNoAnalog none
  uint8_t zero;
  uint16_t durationMs;
};
static_assert(sizeof(TimedPressStep) == 6);

struct TimedPresses {
  TimedPressStep steps[kTimedStepsMax];
  uint32_t count;
  uint64_t start;             // HostClockNow when stored
  std::atomic<uint64_t> end;  // start plus every step's duration; 0 when none was stored
};
extern TimedPresses gTimedPresses;

// Stores up to 24 steps (the rest are dropped) to play from now; a sequence still playing is replaced.
void StoreTimedSequence(const TimedPressStep* steps, uint32_t count, uint64_t now);
// The press-sequence flag: 1 while a stored sequence plays at time now.
uint32_t PressSequencePlaying(uint64_t now);
// While the sequence plays, state becomes its step at now (the pad's own state is not seen); 1 then.
uint32_t ApplyTimedSequence(GamepadState* state, uint64_t now);
