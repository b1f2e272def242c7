/*
 * Decides whether the display or the limiter paces frames, waits out the limiter's share and
 * judges slow frames and processor timings. The functions do not call one another: the caller
 * keeps the state between frames, namely the last warned limit, the deadline, the hitch window and
 * the fastest timing. A zero deadline, window start or fastest timing means nothing is recorded
 * yet.
 */
#include "frame_pacing_rules.h"

PacingChoice ChoosePacing(uint32_t limit, uint32_t refreshRate, uint32_t gpuRenderer, uint32_t vsync,
                          uint32_t* lastWarned, uint32_t* warn) {
  PacingChoice choice = {0, 1, limit, 0};
  *warn = 0;
  uint32_t divider = 0;
  uint32_t r = limit;
  bool hasDivider;
  if (gpuRenderer == 0 || vsync == 0 || refreshRate <= 29 || refreshRate + refreshRate / 20 >= limit) {
    hasDivider = limit > 0;
    if (hasDivider) divider = (refreshRate + limit / 2) / limit;
  } else {
    // Above what a vsynced display shows: the display paces, at its own rate.
    if (*lastWarned != limit) {
      *lastWarned = limit;
      *warn = 1;
    }
    hasDivider = true;
    divider = 1;
    r = refreshRate;
    choice.aboveDisplay = 1;
  }
  choice.rate = r;
  if (hasDivider && gpuRenderer != 0 && vsync != 0 && refreshRate > 0 && divider >= 1 && divider <= 4 &&
      divider + refreshRate >= divider * r) {
    // With the test above, refresh rate over divider must lie within one frame a second of r: at
    // 60 Hz, limit 30 gives divider 2 and passes, while limit 45 gives divider 1 and stays with
    // the limiter.
    if (divider * (r + 1) >= refreshRate) {
      choice.displayPaced = 1;
      choice.presentInterval = divider;
    }
  }
  return choice;
}

void WaitFrameDeadlineWith(uint64_t* deadline, uint32_t fps, PacingClock clock, PacingSleep sleep, void* context) {
  if (fps == 0) return;
  uint64_t period = kPacingUnitsPerSecond / fps;
  uint64_t now = clock(context);
  if (*deadline == 0 || *deadline + 4 * period < now) *deadline = now;
  *deadline += period;
  if (now >= *deadline) return;
  for (;;) {
    now = clock(context);
    if (now >= *deadline) return;
    uint64_t left = *deadline - now;
    // Long sleeps stop short because a sleep may overrun: 100000 left asks for 90000, then the
    // clock is read again.
    sleep(context, left > 20000 ? left - 10000 : left > 5000 ? left / 2 : left);
  }
}

int IsHitch(uint64_t t, uint32_t limit) {
  uint64_t period = limit == 0 ? 166666 : kPacingUnitsPerSecond / limit;
  uint64_t floor = period > 166666 ? period : 166666;
  return t > kHitchMinimum && t > 2 * floor;
}

int TakeHitchLine(HitchWindow* window, uint64_t now) {
  if (window->start == 0 || now - window->start >= kHitchWindowLength) {
    window->start = now;
    window->lines = 0;
  }
  if (window->lines >= kHitchLinesPerWindow) return 0;
  window->lines++;
  return 1;
}

static volatile uint32_t gProbeSink;

void RunProcessorProbe() {
  uint32_t x = 1;
  for (uint32_t i = 0; i < 25000; i++) {
    x = x * 0xEA890021u + 0xA3D95FA8u;
    // An empty barrier the compiler cannot see through: the steps cannot fold into one.
    __asm__ volatile("" : "+r"(x));
  }
  gProbeSink = x;
}

uint32_t ProcessorSpeedPercent(uint64_t timing, uint64_t* fastest) {
  if (timing == 0) return 100;
  // Updated before the division, so the result never exceeds 100.
  if (*fastest == 0 || timing < *fastest) *fastest = timing;
  return (uint32_t)(*fastest * 100 / timing);
}
