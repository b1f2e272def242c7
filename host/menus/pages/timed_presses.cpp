/*
 * Plays stored pad steps by the clock: storing copies them and sets the end time, and each pad
 * read works out the current step from the time elapsed, so nothing is advanced between reads.
 */
#include "timed_presses.h"

#include "runtime/string_routines.h"

TimedPresses gTimedPresses;

enum : uint64_t { kTicksPerMs = 10000 };

void StoreTimedSequence(const TimedPressStep* steps, uint32_t count, uint64_t now) {
  TimedPresses& presses = gTimedPresses;
  if (count > kTimedStepsMax) count = kTimedStepsMax;
  uint64_t length = 0;
  for (uint32_t i = 0; i < count; i++) {
    presses.steps[i] = steps[i];
    length += steps[i].durationMs;
  }
  presses.count = count;
  presses.start = now;
  // Steps of 100 and 50 ms end 1,500,000 ticks after now.
  presses.end.store(count == 0 ? 0 : now + length * kTicksPerMs, std::memory_order_release);
}

uint32_t PressSequencePlaying(uint64_t now) { return now < gTimedPresses.end.load(std::memory_order_acquire); }

uint32_t ApplyTimedSequence(GamepadState* state, uint64_t now) {
  TimedPresses& presses = gTimedPresses;
  if (PressSequencePlaying(now) == 0) return 0;
  uint64_t at = (now - presses.start) / kTicksPerMs;
  for (uint32_t i = 0; i < presses.count; i++) {
    const TimedPressStep& step = presses.steps[i];
    // At 120 ms into those steps, 20 is left after the first, so the second plays.
    if (at >= step.durationMs) {
      at -= step.durationMs;
      continue;
    }
    *state = {};
    state->buttons = step.buttons;
    if (step.analog < kAnalogCount) state->analog[step.analog] = 255;
    return 1;
  }
  return 0;
}
