// The frame end's rules that need no clock of their own: who paces the frame rate (the display or
// the host's limiter), the limiter's wait with the clock and sleep handed in, the hitch lines' limit
// and the processor probe. Times are in 100-ns units.
#pragma once

#include <stdint.h>

enum : uint64_t {
  kPacingUnitsPerSecond = 10000000,
  kHitchWindowLength = 50000000,  // 5 s
  kHitchLinesPerWindow = 40,
  kHitchMinimum = 400000,          // 40 ms
  kHitchStall = 5000001,           // from here a hitch is a stall
  kStatisticsInterval = 50000000,  // 5 s
};

struct PacingChoice {
  uint32_t displayPaced;     // vsync with the present interval paces; frames are never dropped
  uint32_t presentInterval;  // display refreshes per presented frame
  uint32_t rate;             // frames a second the limiter aims at (r)
  uint32_t aboveDisplay;     // the limit is above a vsynced display's rate
};

// The decision for limit L (0: none), refresh rate R, the graphics-card renderer in use and vsync.
// *lastWarned keeps the limit whose "paced by the display" line was written; warn is set when the
// line is due now (and *lastWarned takes the limit).
PacingChoice ChoosePacing(uint32_t limit, uint32_t refreshRate, uint32_t gpuRenderer, uint32_t vsync,
                          uint32_t* lastWarned, uint32_t* warn);

typedef uint64_t (*PacingClock)(void* context);
typedef void (*PacingSleep)(void* context, uint64_t duration);

// Waits until the next deadline (deadline 0: none yet) at fps frames a second; fps 0 returns at
// once. A deadline more than four periods behind restarts from now.
void WaitFrameDeadlineWith(uint64_t* deadline, uint32_t fps, PacingClock clock, PacingSleep sleep, void* context);

// The hitch lines of one 5 s window.
struct HitchWindow {
  uint32_t lines;
  uint64_t start;
};
// 1 when game-thread time t is a hitch at fps limit `limit`.
int IsHitch(uint64_t t, uint32_t limit);
// 1 when another hitch line may be written at now; counts it.
int TakeHitchLine(HitchWindow* window, uint64_t now);

// The processor probe: 25,000 steps of x = x * 0xEA890021 + 0xA3D95FA8 from 1; the result goes to
// a volatile word so that the steps stay.
void RunProcessorProbe();
// Percent of the fastest timing seen: fastest * 100 / timing, 100 for a timing of 0; a timing below
// *fastest (0: none yet) becomes the fastest.
uint32_t ProcessorSpeedPercent(uint64_t timing, uint64_t* fastest);
