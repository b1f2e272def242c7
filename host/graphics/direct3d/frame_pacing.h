// The frame counter that the game's frame end raises; every part of the host that speaks of the
// current frame means it. And the frame end itself, as far as it goes so far.
#pragma once

#include <stdint.h>

#include <atomic>

#include "runtime/platform.h"

extern std::atomic<uint32_t> gFrameNumber;
extern uint32_t gDrawCallsThisFrame;  // raised by the draws, cleared by the frame end; game thread only

inline uint32_t CurrentFrameNumber() { return gFrameNumber.load(std::memory_order_relaxed); }
inline void CountDrawCall() { gDrawCallsThisFrame++; }

// Set while the start-up logos are being skipped; game thread only.
extern uint8_t gLogosSkipped;
// The frame end's logo skip: in the start-up logos' state the logos setting, or a press when they are
// skippable, skips them by pushing the game's logo timer past each logo's end.
void SkipStartUpLogos();

// The game's frame end. With no renderer yet the frame is discarded as a dropped one is; with the
// counting thunks in, the calls of the debug frame and the one after it are reported first; every
// 5 s the statistics lines follow.
uint32_t KW_STDCALL Swap(uint32_t flags);
