// The frame counter that the game's frame end raises; every part of the host that speaks of the
// current frame means it.
#pragma once

#include <stdint.h>

#include <atomic>

extern std::atomic<uint32_t> gFrameNumber;

inline uint32_t CurrentFrameNumber() { return gFrameNumber.load(std::memory_order_relaxed); }
