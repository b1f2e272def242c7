// The frame counter, raised by the game's frame end.
#include "frame_pacing.h"

std::atomic<uint32_t> gFrameNumber;
